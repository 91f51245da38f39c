#include "pdf/Deflater.h"

#include <zlib.h>

namespace DynamicPdf {

Deflater::Deflater()
    : m_stream(new z_stream{})
{
    if (deflateInit(m_stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        delete m_stream;
        m_stream = nullptr;
    }
}

Deflater::~Deflater()
{
    if (m_stream)
        deflateEnd(m_stream);
    delete m_stream;
}

int Deflater::compress(const char* bytes, int length)
{
    if (!m_stream || length < 0 || deflateReset(m_stream) != Z_OK)
        return -1;
    const uLong bound = deflateBound(m_stream, uLong(length));
    if (m_output.size() < bound)
        m_output.resize(bound);
    m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    m_stream->avail_in = uInt(length);
    m_stream->next_out = m_output.data();
    m_stream->avail_out = uInt(m_output.size());
    if (deflate(m_stream, Z_FINISH) != Z_STREAM_END)
        return -1;
    return int(m_stream->total_out);
}

} // namespace DynamicPdf
