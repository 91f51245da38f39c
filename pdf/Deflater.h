#pragma once

#include <vector>

struct libdeflate_compressor;

namespace DynamicPdf {

/// Compresses independent blocks into the zlib format at the default level with libdeflate:
/// each block is whole when it is compressed, so a whole-buffer compressor, set up once for the
/// thousands of small blocks of a report, does the job faster than a streaming one.
class Deflater
{
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    /// Compresses `length` bytes into `data()`, valid until the next call, and returns the
    /// compressed length; -1 when the compressor could not be set up or the compression failed.
    int compress(const char* bytes, int length);
    const unsigned char* data() const { return m_output.data(); }

private:
    libdeflate_compressor* m_compressor = nullptr;
    std::vector<unsigned char> m_output;
};

} // namespace DynamicPdf
