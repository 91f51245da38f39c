#include "format/Windows1251.h"

#include <QTextCodec>

static QTextCodec* windows1251()
{
    static QTextCodec* const codec = QTextCodec::codecForName("Windows-1251");
    Q_ASSERT(codec);
    return codec;
}

QByteArray toWindows1251(const QString& text)
{
    return windows1251()->fromUnicode(text);
}

QString fromWindows1251(const QByteArray& text)
{
    return windows1251()->toUnicode(text);
}
