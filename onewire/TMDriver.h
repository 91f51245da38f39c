#pragma once

#include "line/OneWireAdapter.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

/// The program's 1-Wire driver calls, written once over OneWireAdapter. A session is opened on
/// a port, identified by a handle; the caller keeps the per-session state (current ROM, search
/// position, overdrive choice) in a TMSessionState and passes it to the calls that need it.
///
/// Results: > 0 (usually 1) is success, 0 a negative answer of the line, < 0 a driver error
/// (invalid handle, adapter failure). TMTouchByte returns the byte read (0..255) or < 0.
/// TMLastStatus tells why the last call failed. While a strong pull-up is on the line, every
/// call that would send line traffic is refused; only waits and the return to the normal
/// level pass.

/// Port type of TMReadDefaultPort: every port text is resolved through the port table.
enum TMPortType : qint16 { TMPortTable = 1 };

/// Results of TMTouchReset.
enum TMResetResult : qint16 { TMResetNoPresence = 0, TMResetPresence = 1, TMResetAlarmPresence = 2, TMResetShort = 3 };

/// Levels of TMOneWireLevel and its `prime` argument.
enum TMLineLevel : qint16 { TMLevelNormal = 0, TMLevelStrongPullup = 1 };
enum TMLevelPrime : qint16 { TMPrimeImmediate = 0, TMPrimeAfterNextByte = 2 };

/// What a session's caller keeps between calls.
struct TMSessionState
{
    OneWireAdapter::SearchState search;
    /// The current ROM: the one last found, read or set by TMRom.
    std::array<quint8, 8> rom{};
    bool overdrive = false;
};

/// The port to open (PortChoice: KVMORVANE_PORT, the stored choice, or the automatic choice;
/// "sim", "sim:FILE", "serial:DEVICE"). 1 with the port filled in; 0 when there is no port;
/// < 0 when the text names a port kind this build has no backend for.
qint16 TMReadDefaultPort(qint16* portNumber, qint16* portType);
/// Opens the port; a positive handle, or <= 0 when the adapter cannot be reached.
qint32 TMExtendedStartSession(qint16 portNumber, qint16 portType, void* reserved);
/// Opens a session on an adapter object the caller already has; a positive handle, 0 for null.
qint32 TMStartAdapterSession(std::shared_ptr<OneWireAdapter> adapter);
/// 1 when the adapter answers its set-up, 0 when it does not.
qint16 TMSetup(qint32 handle);
/// on = 1: use overdrive for accesses when the adapter can; returns 1 when overdrive is on.
qint16 TMAutoOverDrive(qint32 handle, TMSessionState* state, qint16 on);
/// Restarts the search and finds the first ROM on the line: 1 found, 0 none.
qint16 TMFirst(qint32 handle, TMSessionState* state);
/// Finds the next ROM of the search: 1 found, 0 no more.
qint16 TMNext(qint32 handle, TMSessionState* state);
/// With rom[0] == 0 copies the current ROM into `rom`; otherwise makes `rom` the current ROM.
qint16 TMRom(qint32 handle, TMSessionState* state, quint16* rom);
/// 1 while the handle names an open session.
qint16 TMValidSession(qint32 handle);
/// Verifies by a search that the current ROM is on the line and selects it (in overdrive when
/// switched on and the device follows): 1 selected, 0 not there.
qint16 TMStrongAccess(qint32 handle, TMSessionState* state);
/// A reset pulse at the current speed: one of TMResetResult, or < 0.
qint16 TMTouchReset(qint32 handle);
/// Match ROM of the current ROM at the current speed, after a TMTouchReset: 1 on success.
qint16 TMOverAccess(qint32 handle, TMSessionState* state);
/// Sends `byte` and returns the byte read back, or < 0.
qint16 TMTouchByte(qint32 handle, qint16 byte);
/// Sends `bytes` in one adapter call and puts the bytes read back into `read`: 1, or < 0.
qint16 TMTouchBlock(qint32 handle, const QByteArray& bytes, QByteArray* read);
/// Sets the line level (TMLineLevel) now or after the next byte (TMLevelPrime); the level set, or < 0.
qint16 TMOneWireLevel(qint32 handle, qint16 operation, qint16 level, qint16 prime);
/// Waits `ms` milliseconds of line time (virtual on a simulated line with a virtual clock).
qint16 TMWaitMs(qint32 handle, qint32 ms);
/// 1 when the line's waits move a virtual clock (a simulated line in tests), 0 when they take
/// the computer's time, < 0 for an invalid handle.
qint16 TMVirtualTime(qint32 handle);
/// Why the last failed call on this session failed (Busy when the driver layer refused it).
OneWireAdapter::Status TMLastStatus(qint32 handle);
/// 1 when the backend has identified the adapter itself, 0 when only an identification chip on
/// the line can tell, < 0 for an invalid handle.
qint16 TMAdapterIdentified(qint32 handle);
/// The adapter's own description, empty for an invalid handle.
QString TMAdapterDescription(qint32 handle);
/// Closes the session: 1, or 0 for an unknown handle.
qint16 TMEndSession(qint32 handle);
