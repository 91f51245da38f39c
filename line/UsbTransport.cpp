#include "line/UsbTransport.h"

#include <QElapsedTimer>
#include <QThread>

void UsbTransport::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

qint64 UsbTransport::clockMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}
