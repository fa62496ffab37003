// PACKING - reading and writing records field by field through descriptors.
//
// The memory layout of a record is the compiler's; the file layout is the
// descriptor's: each field's bytes in descriptor order with no padding. The
// caller supplies the read or write function (normally fileRead/fileWrite of
// the cached file layer, or osRead/osWrite for raw system handles), so these
// routines hold no state of their own and may run on any thread that owns the
// handle. Records of up to PACK_WORK_SIZE packed bytes go through a work
// buffer on the stack with one call; larger ones are transferred field by
// field without an intermediate copy. The integer helpers at the end read
// and write little-endian int32 values through the file or the system layer.
//
// Reporting: short reads and failed writes show only in the results (callers
// decide); an impossible swap raises errFlag.
#include "support/packing.h"

#include "support/err.h"
#include "support/file.h"
#include "support/os.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char* const kModule = "PACKING";

// A read function's result as a byte count within [0, count].
int32_t readBytes(PackReadFn read, int32_t handle, void* buffer, int32_t count) {
    if (count <= 0) return 0;
    int32_t got = read(handle, buffer, count);
    if (got < 0) return 0;
    return got > count ? count : got;
}

bool packed(const PackField& field) {
    return field.swap >= 0;
}

constexpr int32_t kLongBlock = 1024; // values per transfer of the integer helpers

// count little-endian int32 values; values past a short read keep what they had.
int32_t readLongs(PackReadFn read, int32_t handle, int32_t* values, int32_t count) {
    uint8_t bytes[kLongBlock * 4];
    int32_t total = 0;
    for (int32_t done = 0; done < count;) {
        const int32_t n = count - done < kLongBlock ? count - done : kLongBlock;
        const int32_t got = readBytes(read, handle, bytes, n * 4);
        for (int32_t i = 0; i < got / 4; ++i) values[done + i] = packGetI32(bytes + 4 * i);
        total += got;
        if (got != n * 4) break;
        done += n;
    }
    return total;
}

int32_t writeLongs(PackWriteFn write, int32_t handle, const int32_t* values, int32_t count) {
    uint8_t bytes[kLongBlock * 4];
    for (int32_t done = 0; done < count;) {
        const int32_t n = count - done < kLongBlock ? count - done : kLongBlock;
        for (int32_t i = 0; i < n; ++i) packPutI32(bytes + 4 * i, values[done + i]);
        if (write(handle, bytes, n * 4) != 0) return 1;
        done += n;
    }
    return 0;
}

} // namespace

int32_t packSize(const PackField* desc) {
    int32_t total = 0;
    for (const PackField* f = desc; f->size > 0; ++f) {
        if (packed(*f)) total += f->size;
    }
    return total;
}

int32_t packMemSize(const PackField* desc) {
    const PackField* last = nullptr;
    for (const PackField* f = desc; f->size > 0; ++f) last = f;
    return last ? last->offset + last->size : 0;
}

void packSwapCopy(void* dest, const void* src, int32_t size, int32_t chunk) {
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(src);
    if (size <= 0) return;
    const bool inPlace = d == s;
    std::vector<uint8_t> copy;
    if (!inPlace && d < s + size && s < d + size) {
        errReport("OVERLAP in pointers", kModule, __LINE__, 0);
        // Read from a copy so the result is the same as for separate buffers.
        copy.assign(s, s + size);
        s = copy.data();
    }
    if (size == 1) {
        d[0] = s[0];
        return;
    }
    if (size == 2) chunk = 2; // two bytes are exchanged whatever the chunk
    if (chunk <= 1) chunk = size;
    if (size % chunk != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "Odd size swap and copy, %d bytes in %d chunks\n", size,
                      chunk);
        errReport(text, kModule, __LINE__, 1);
        return;
    }
    for (int32_t c = 0; c < size; c += chunk) {
        if (inPlace) {
            for (int32_t i = 0; i < chunk / 2; ++i) std::swap(d[c + i], d[c + chunk - 1 - i]);
        } else {
            for (int32_t i = 0; i < chunk; ++i) d[c + i] = s[c + chunk - 1 - i];
        }
    }
}

void packCopyField(void* dest, const void* src, const PackField& field) {
    if (field.swap > 0) {
        packSwapCopy(dest, src, field.size, field.swap);
    } else if (dest != src) {
        std::memmove(dest, src, size_t(field.size));
    }
}

int32_t packCopyMem(const void* src, void* dest, const PackField* desc) {
    const int32_t size = packMemSize(desc);
    if (src != dest && size > 0) std::memmove(dest, src, size_t(size));
    return size;
}

int32_t fRPS(int32_t handle, void* record, int32_t memSize, const PackField* desc,
             PackReadFn read) {
    auto* rec = static_cast<uint8_t*>(record);
    const int32_t size = packSize(desc);
    int32_t total = 0;
    if (size <= PACK_WORK_SIZE) {
        uint8_t work[PACK_WORK_SIZE];
        total = readBytes(read, handle, work, size);
        if (total > 0) {
            // Fields past the end of a short read get zeros, never stale bytes.
            std::memset(work + total, 0, size_t(size - total));
            const uint8_t* next = work;
            for (const PackField* f = desc; f->size > 0; ++f) {
                if (!packed(*f)) continue;
                packCopyField(rec + f->offset, next, *f);
                next += f->size;
            }
        }
    } else {
        for (const PackField* f = desc; f->size > 0; ++f) {
            if (!packed(*f)) continue;
            const int32_t got = readBytes(read, handle, rec + f->offset, f->size);
            total += got;
            if (got != f->size) break;
            if (f->swap > 0) packSwapCopy(rec + f->offset, rec + f->offset, f->size, f->swap);
        }
    }
    if (total == size) return memSize;
    if (total != 0) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "(*fread) returned unexpected value in fRPS: %d instead of %d", total, size);
        errReport(text, kModule, __LINE__, 0);
    }
    return total;
}

int32_t fWPS(int32_t handle, const void* record, int32_t, const PackField* desc,
             PackWriteFn write) {
    const auto* rec = static_cast<const uint8_t*>(record);
    const int32_t size = packSize(desc);
    if (size <= PACK_WORK_SIZE) {
        uint8_t work[PACK_WORK_SIZE];
        uint8_t* next = work;
        for (const PackField* f = desc; f->size > 0; ++f) {
            if (!packed(*f)) continue;
            packCopyField(next, rec + f->offset, *f);
            next += f->size;
        }
        return size > 0 ? write(handle, work, size) : 0;
    }
    std::vector<uint8_t> swapped;
    for (const PackField* f = desc; f->size > 0; ++f) {
        if (!packed(*f)) continue;
        const uint8_t* bytes = rec + f->offset;
        if (f->swap > 0) {
            swapped.resize(size_t(f->size));
            packSwapCopy(swapped.data(), bytes, f->size, f->swap);
            bytes = swapped.data();
        }
        if (int32_t result = write(handle, bytes, f->size); result != 0) return result;
    }
    return 0;
}

int32_t fRPSA(int32_t handle, void* first, int32_t stride, int32_t count, const PackField* desc,
              PackReadFn read) {
    auto* rec = static_cast<uint8_t*>(first);
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t result = fRPS(handle, rec + ptrdiff_t(i) * stride, stride, desc, read);
        if (result != stride) {
            if (result != 0) {
                char text[128];
                std::snprintf(text, sizeof text,
                              "fRPS returned bad value in fRPSA: %d instead of %d.  num = %d, "
                              "result = %d",
                              result, stride, i, total);
                errReport(text, kModule, __LINE__, 0);
            }
            break;
        }
        total += result;
    }
    return total;
}

int32_t fWPSA(int32_t handle, const void* first, int32_t stride, int32_t count,
              const PackField* desc, PackWriteFn write) {
    const auto* rec = static_cast<const uint8_t*>(first);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t result = fWPS(handle, rec + ptrdiff_t(i) * stride, stride, desc, write);
        if (result != 0) return result;
    }
    return 0;
}

int32_t fReadLong(int32_t handle, int32_t* value) {
    return readLongs(fileRead, handle, value, 1);
}
int32_t fReadLongs(int32_t handle, int32_t* values, int32_t count) {
    return readLongs(fileRead, handle, values, count);
}
int32_t fWriteLong(int32_t handle, int32_t value) {
    return writeLongs(fileWrite, handle, &value, 1);
}
int32_t fWriteLongs(int32_t handle, const int32_t* values, int32_t count) {
    return writeLongs(fileWrite, handle, values, count);
}

int32_t osReadShort(int32_t handle, uint16_t* value) {
    uint8_t bytes[2];
    const int32_t got = readBytes(osRead, handle, bytes, 2);
    if (got == 2) *value = packGetU16(bytes);
    return got;
}
int32_t osReadLong(int32_t handle, int32_t* value) {
    return readLongs(osRead, handle, value, 1);
}
int32_t osReadLongs(int32_t handle, int32_t* values, int32_t count) {
    return readLongs(osRead, handle, values, count);
}
int32_t osWriteLong(int32_t handle, int32_t value) {
    return writeLongs(osWrite, handle, &value, 1);
}
int32_t osWriteLongs(int32_t handle, const int32_t* values, int32_t count) {
    return writeLongs(osWrite, handle, values, count);
}
