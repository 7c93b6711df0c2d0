// The line on an open serial port, with the keyboard for keys and the
// console's clock.
#pragma once
#include <cstdint>

#include "transfer/link.h"

namespace transfer {

class SerialLine : public Line {
 public:
  explicit SerialLine(uint8_t port);
  Wait Read(uint8_t* data, size_t count, size_t& got, int ms) override;
  bool Write(const uint8_t* data, size_t count) override;
  using Line::Write;
  void Unread(uint8_t byte) override;
  void Flush() override;
  uint16_t TakeKey() override;
  bool KeyPressed() override;
  int64_t NowMs() override;
  int64_t MsOfDay() override;
  void Pause(int ms) override;

 private:
  Wait KeptKey();
  uint8_t port_;
  uint16_t key_ = 0;  // the first key a wait without limit emptied, not yet taken
};

}  // namespace transfer
