// Fuzzes every ByteBuffer read: the first bytes choose a sequence of reads over the rest. Each read
// either returns a value that fits what remained or raises its documented error; nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "net/ByteBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tessary::ByteBuffer;
    if (size < 1) return 0;
    const std::size_t ops = std::min<std::size_t>(data[0] % 32, size - 1);
    const uint8_t* plan = data + 1;
    ByteBuffer buffer(std::vector<uint8_t>(data + 1 + ops, data + size));
    for (std::size_t i = 0; i < ops; ++i) {
        const std::size_t before = buffer.Remaining();
        try {
            switch (plan[i] % 10) {
                case 0: buffer.ReadByte(); break;
                case 1: buffer.ReadShort(); break;
                case 2: buffer.ReadInt(); break;
                case 3: buffer.ReadLong(); break;
                case 4: buffer.ReadFloat(); break;
                case 5: buffer.ReadDouble(); break;
                case 6:
                    if (buffer.ReadString().size() + 2 > before) std::abort();
                    break;
                case 7:
                    if (buffer.ReadBytes().size() + 4 > before) std::abort();
                    break;
                case 8:
                    if (buffer.ReadBuffer().buffer.size() != before) std::abort();
                    break;
                default: buffer.Close(); break;
            }
        } catch (const std::out_of_range&) {
            if (buffer.Remaining() != before) std::abort();  // a failed read consumes nothing
        } catch (const std::logic_error&) {
            if (!buffer.IsClosed()) std::abort();  // only a closed buffer refuses reads here
        }
        if (buffer.Remaining() > before) std::abort();
    }
    return 0;
}
