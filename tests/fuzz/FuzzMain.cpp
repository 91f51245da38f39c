// The libFuzzer entry of one driver, chosen when built (KV_FUZZ_TARGET): see tests/fuzz/README.md.
#include "FuzzTargets.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir folder;
    static const FuzzTargets::Target target = FuzzTargets::find(QStringLiteral(KV_FUZZ_TARGET));
    target(QByteArray(reinterpret_cast<const char*>(data), int(size)), folder.path());
    return 0;
}
