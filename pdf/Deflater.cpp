#include "pdf/Deflater.h"

#include <zlib.h>

namespace DynamicPdf {

Deflater::Deflater() : stream(new z_stream{})
{
    if (deflateInit(stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
        delete stream;
        stream = nullptr;
    }
}

Deflater::~Deflater()
{
    if (stream)
        deflateEnd(stream);
    delete stream;
}

int Deflater::compress(const char* bytes, int length)
{
    if (!stream || length < 0 || deflateReset(stream) != Z_OK)
        return -1;
    const uLong bound = deflateBound(stream, uLong(length));
    if (output.size() < bound)
        output.resize(bound);
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    stream->avail_in = uInt(length);
    stream->next_out = output.data();
    stream->avail_out = uInt(output.size());
    if (deflate(stream, Z_FINISH) != Z_STREAM_END)
        return -1;
    return int(stream->total_out);
}

}
