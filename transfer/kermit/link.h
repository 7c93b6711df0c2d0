// The Kermit line on an open serial port, with the keyboard for keys.
#pragma once
#include <cstdint>

#include "transfer/kermit/session.h"

namespace kermit {

struct SerialLink : Link {
  explicit SerialLink(uint8_t port) : Port(port) {}
  uint8_t Port;
  Wait Read(uint8_t& byte, int ms) override;
  void Write(const std::string& bytes) override;
  void DropInput() override;
  void Pause(int ms) override;
  uint8_t TakeKey() override;
};

}  // namespace kermit
