#include "core/InputFile.h"

#include "core/LocalPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("an unknown kind of file");
}

/// Reads `fd` to its end, stopping one byte past `limit`; room for `expected` bytes is made
/// at once, so that a file of the size its status gives is not copied while it grows.
InputFile readAll(int fd, qint64 limit, qint64 expected = 0)
{
    InputFile file;
    file.bytes.reserve(int(std::clamp<qint64>(expected, 0, limit) + 1));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file.outcome = InputFile::Outcome::ReadFailed;
            file.detail = systemError(errno);
            file.bytes.clear();
            return file;
        }
        if (got == 0)
            break;
        file.bytes.append(buffer, int(std::min<qint64>(got, limit + 1 - file.bytes.size())));
        if (file.bytes.size() > limit) {
            file.outcome = InputFile::Outcome::TooLarge;
            file.bytes.clear();
            return file;
        }
    }
    file.outcome = InputFile::Outcome::Read;
    return file;
}

} // namespace

QString InputFile::reason(qint64 limit) const
{
    switch (outcome) {
    case Outcome::Read:
        return QString();
    case Outcome::CannotOpen:
        return QStringLiteral("cannot be opened (%1)").arg(detail);
    case Outcome::NotRegular:
        return QStringLiteral("not a regular file but %1").arg(detail);
    case Outcome::TooLarge:
        return QStringLiteral("larger than %1 bytes").arg(limit);
    case Outcome::ReadFailed:
        break;
    }
    return QStringLiteral("cannot be read (%1)").arg(detail);
}

InputFile InputFile::read(const QString& path, qint64 limit)
{
    InputFile file;
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    const int fd = ::open(LocalPath::toBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.detail = systemError(errno);
        return file;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        file.detail = systemError(errno);
    } else if (!S_ISREG(status.st_mode)) {
        file.outcome = Outcome::NotRegular;
        file.detail = kindOf(status.st_mode);
    } else {
        file = readAll(fd, limit, status.st_size);
    }
    ::close(fd);
    return file;
}

InputFile InputFile::readStandardInput(qint64 limit)
{
    return readAll(STDIN_FILENO, limit);
}
