// A reader over a private copy of a byte buffer: big-endian numbers, bytes
// and lines.
#pragma once

#include <cstdint>

#include "services/corelib/Object.h"
#include "services/corelib/String.h"

namespace corelib {

class DataInputStream : public Object {
 public:
  // Copies `length` bytes.
  DataInputStream(int32_t length, const void* data);
  ~DataInputStream() override;
  DataInputStream(const DataInputStream&) = delete;
  DataInputStream& operator=(const DataInputStream&) = delete;

  // The fixed-width reads throw EOFException when fewer bytes remain than
  // they take (the position is then left unchanged).
  virtual int8_t ReadByte();
  // A line ends at LF, CR or CR LF (the LF after a CR belongs to that line
  // end); the last line needs no end. Throws EOFException when no byte is
  // left.
  virtual String ReadLine();
  virtual int32_t ReadShort();  // 0 .. 65535, high byte first
  virtual int32_t ReadInt();
  virtual bool ReadBoolean();
  virtual int64_t ReadLong();
  // Eight bytes in memory order (little-endian IEEE 754), not big-endian.
  virtual double ReadDouble();
  // Copies n bytes and returns n; n < 1 copies nothing and returns 0.
  virtual int32_t Read(void* buffer, int32_t n);

  int32_t Position() const { return position_; }
  int32_t Remaining() const { return length_ - position_; }

 private:
  void Need(int32_t n) const;

  int32_t position_ = 0;
  int32_t length_;
  uint8_t* data_;
};

}  // namespace corelib
