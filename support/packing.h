// PACKING - records on disk, field by field (see packing.cpp).
//
// A packing descriptor lists a record's fields (size, offset in the memory
// record, byte-swap chunk) and ends with the first entry of size 0, whose
// offset by convention holds the record's memory size. The packed form is the
// fields in descriptor order with no gaps, little-endian.
#pragma once

#include <bit>
#include <cstdint>

// The packed form copies int fields byte for byte, so it is little-endian
// only on a little-endian host.
static_assert(std::endian::native == std::endian::little);

struct PackField {
    int32_t size;   // bytes of the field; 0 ends the descriptor
    int32_t offset; // byte offset in the memory record
    int32_t swap;   // 0 copy; > 0 reverse each chunk of that many bytes (1 = whole
                    // field); < 0 not part of the packed form (size computations only)
};

// A read function returns the bytes read (negative on error); a write
// function returns 0 on success. fileRead/fileWrite and osRead/osWrite fit.
using PackReadFn = int32_t (*)(int32_t handle, void* buffer, int32_t count);
using PackWriteFn = int32_t (*)(int32_t handle, const void* buffer, int32_t count);

// Records up to this packed size cost one read or write call each.
inline constexpr int32_t PACK_WORK_SIZE = 4096;

int32_t packSize(const PackField* desc);
int32_t packMemSize(const PackField* desc);
void packCopyField(void* dest, const void* src, const PackField& field);
void packSwapCopy(void* dest, const void* src, int32_t size, int32_t chunk);
int32_t packCopyMem(const void* src, void* dest, const PackField* desc);

// One record: memSize when the whole packed size was read, else the bytes
// read. After a short read the record is not to be relied upon: a small
// record has zeros past the data read, a large one keeps its later fields.
int32_t fRPS(int32_t handle, void* record, int32_t memSize, const PackField* desc, PackReadFn read);
// 0 on success, the write function's failure otherwise.
int32_t fWPS(int32_t handle, const void* record, int32_t memSize, const PackField* desc,
             PackWriteFn write);
// count records stride bytes apart: stride x (records read whole); a
// complete read gives stride x count.
int32_t fRPSA(int32_t handle, void* first, int32_t stride, int32_t count, const PackField* desc,
              PackReadFn read);
int32_t fWPSA(int32_t handle, const void* first, int32_t stride, int32_t count,
              const PackField* desc, PackWriteFn write);

// Little-endian integers through the cached file layer (fileRead/fileWrite)
// and on raw system handles (osRead/osWrite). Reads return the bytes read (a
// count of 0 or less reads nothing); writes return 0 or 1.
int32_t fReadLong(int32_t handle, int32_t* value);
int32_t fReadLongs(int32_t handle, int32_t* values, int32_t count);
int32_t fWriteLong(int32_t handle, int32_t value);
int32_t fWriteLongs(int32_t handle, const int32_t* values, int32_t count);
int32_t osReadShort(int32_t handle, uint16_t* value);
int32_t osReadLong(int32_t handle, int32_t* value);
int32_t osReadLongs(int32_t handle, int32_t* values, int32_t count);
int32_t osWriteLong(int32_t handle, int32_t value);
int32_t osWriteLongs(int32_t handle, const int32_t* values, int32_t count);

// Little-endian integers in a byte buffer.
inline uint16_t packGetU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline int32_t packGetI32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                   (uint32_t(p[3]) << 24));
}
inline void packPutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void packPutI32(uint8_t* p, int32_t value) {
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Records whose stored form is a field visitor: one function template names
// a record's fields in file order, fields(io, record), calling io.word,
// io.byte and io.reserved (zero words). The same list serves the writer
// (PackPut), the reader (PackGet) and the packed size (PackSize), so the
// layout is written once. Words are little-endian int32; no bounds are
// checked here: callers size or check the buffer first.
class PackPut {
  public:
    explicit PackPut(uint8_t* out) : p_(out) {}
    void word(int32_t v) {
        packPutI32(p_, v);
        p_ += 4;
    }
    void word(uint32_t v) { word(static_cast<int32_t>(v)); }
    void byte(uint8_t v) { *p_++ = v; }
    void reserved(int32_t words) {
        for (int32_t i = 0; i < words; ++i) word(0);
    }

  private:
    uint8_t* p_;
};

class PackGet {
  public:
    explicit PackGet(const uint8_t* in) : p_(in) {}
    void word(int32_t& v) { v = next(); }
    void word(uint32_t& v) { v = static_cast<uint32_t>(next()); }
    void byte(uint8_t& v) { v = *p_++; }
    void reserved(int32_t words) { p_ += 4 * words; }

  protected:
    int32_t next() {
        const int32_t v = packGetI32(p_);
        p_ += 4;
        return v;
    }

  private:
    const uint8_t* p_;
};

class PackSize {
  public:
    template <class T> void word(const T&) { bytes_ += 4; }
    void byte(uint8_t) { bytes_ += 1; }
    void reserved(int32_t words) { bytes_ += 4 * static_cast<int64_t>(words); }
    int64_t bytes() const { return bytes_; }

  private:
    int64_t bytes_ = 0;
};
