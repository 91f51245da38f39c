#include "views/ShortView.h"

#include "core/Formatting.h"
#include "onewire/TabletDevice.h"

#include <QDateTime>

ShortView ShortView::of(TabletDevice* device)
{
    ShortView view;
    if (!device) {
        view.state = QStringLiteral("Регистратор не выбран");
        view.stateStyle = StateAttention;
        return view;
    }
    if (device->isMissionRunning()) {
        view.state = QStringLiteral("Регистратор запущен");
        view.stateStyle = StateGood;
    } else {
        view.state = QStringLiteral("Регистратор остановлен");
        view.stateStyle = StateAttention;
    }
    const QDateTime time = device->deviceTime();
    view.deviceTime = time.isValid() ? time.toString(kDateTimeFormat) : QString();
    view.buttonsVisible = device->isDevice();
    view.commentVisible = device->isWritable();
    if (view.commentVisible)
        view.comment = device->comment();
    return view;
}
