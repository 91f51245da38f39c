#pragma once

#include <vector>

struct z_stream_s;

namespace DynamicPdf {

/// Compresses independent blocks into the zlib format at the default level, all through one
/// deflate state that is reset between blocks: setting a state up costs far more than resetting
/// it, and a report compresses thousands of small blocks.
class Deflater
{
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    /// Compresses `length` bytes into `data()`, valid until the next call, and returns the
    /// compressed length; -1 when the state could not be set up or the compression failed.
    int compress(const char* bytes, int length);
    const unsigned char* data() const { return m_output.data(); }

private:
    z_stream_s* m_stream = nullptr;
    std::vector<unsigned char> m_output;
};

} // namespace DynamicPdf
