#pragma once

#include "onewire/DeviceLoader.h"
#include "onewire/OneWireSession.h"
#include "onewire/RomCode.h"
#include "onewire/TabletDevice.h"
#include "sim/SimScenario.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <functional>

/// Full reads of whole lines, for comparing one backend's reads with another's.
namespace LineReads {

class Observer : public DeviceLoader::Observer
{
public:
    std::function<void(int)> onChunk = [](int) {};
    bool mayContinue() override { return true; }
    void progressed(int, bool) override { onChunk(++chunks); }
    int chunks = 0;
};

/// The built-in line's scenario on a virtual clock, so two copies of it stay alike.
inline QByteArray builtInWithClock()
{
    QFile file(SimScenario::builtInFile());
    file.open(QIODevice::ReadOnly);
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    root.insert(QStringLiteral("clock"), QStringLiteral("2024-05-01T12:00:00Z"));
    return QJsonDocument(root).toJson();
}

/// Every logger of the session read in full, by ROM text.
inline QMap<QString, QByteArray> readAll(OneWireSession& session)
{
    QMap<QString, QByteArray> images;
    session.poll();
    for (int i = 0; i < session.deviceCount(); ++i) {
        TabletDevice* device = session.device(i);
        Observer observer;
        if (DeviceLoader::load(device, observer).status == DeviceLoader::Status::Done)
            images.insert(Rom::toText(device->rom, false), device->memoryImage());
    }
    return images;
}

} // namespace LineReads
