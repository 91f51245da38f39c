#include "line/UsbTransport.h"

#include <QThread>

void UsbTransport::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}
