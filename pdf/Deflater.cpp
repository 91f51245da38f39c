/*
 * Wraps one libdeflate compressor, allocated at construction, and one output buffer that each call
 * reuses.
 */
#include "pdf/Deflater.h"

#include <libdeflate.h>

namespace DynamicPdf {

namespace {
// zlib's default level, so the streams stay as small as they were.
constexpr int compressionLevel = 6;
} // namespace

Deflater::Deflater()
    : m_compressor(libdeflate_alloc_compressor(compressionLevel))
{ }

Deflater::~Deflater()
{
    if (m_compressor)
        libdeflate_free_compressor(m_compressor);
}

int Deflater::compress(const char* bytes, int length)
{
    // The compressor pointer is null when its allocation failed.
    if (!m_compressor || length < 0)
        return -1;
    const size_t bound = libdeflate_zlib_compress_bound(m_compressor, size_t(length));
    // The buffer only grows, so a larger load can move what data() points to.
    if (m_output.size() < bound)
        m_output.resize(bound);
    const size_t written
        = libdeflate_zlib_compress(m_compressor, bytes, size_t(length), m_output.data(), m_output.size());
    // libdeflate returns 0 when the result does not fit.
    return written == 0 ? -1 : int(written);
}

} // namespace DynamicPdf
