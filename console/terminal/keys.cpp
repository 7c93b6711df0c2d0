/*
 * Hands a fixed table of terminfo capability names, paired with key words, to the caller's
 * decoder.
 */
#include "console/terminal/keys.h"

#include <cstdint>

#include "console/terminal/curses.h"

namespace console {

void AddTerminfoKeys(KeyDecoder& decoder) {
  struct Named {
    const char* Cap;
    uint16_t Word;
  };
  // High byte the PC scan code, low byte zero for no character: kf1 gives 0x3B00, scan code 3Bh.
  static constexpr Named kKeys[] = {
      {"kf1", 0x3B00},   {"kf2", 0x3C00},   {"kf3", 0x3D00},   {"kf4", 0x3E00},   {"kf5", 0x3F00},
      {"kf6", 0x4000},   {"kf7", 0x4100},   {"kf8", 0x4200},   {"kf9", 0x4300},   {"kf10", 0x4400},
      {"khome", 0x4700}, {"kend", 0x4F00},  {"kpp", 0x4900},   {"knp", 0x5100},   {"kich1", 0x5200},
      {"kdch1", 0x5300}, {"kcuu1", 0x4800}, {"kcud1", 0x5000}, {"kcub1", 0x4B00}, {"kcuf1", 0x4D00},
  };
  for (const Named& k : kKeys) AddKeySequence(decoder, curses::Capability(k.Cap), k.Word);
}

}  // namespace console
