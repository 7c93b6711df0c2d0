// The emulated calculator of a test, started; or the test skipped where
// there is no harness or no emulator here, or failed where the calculator
// did not come up. The caller's SetUp returns when IsSkipped() or
// HasFatalFailure().
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/hp48_calculator.h"

inline void StartCalculator(std::unique_ptr<EmulatedCalculator>& calc, const std::string& stateFolder,
                            const std::string& model) {
  if (EmulatedCalculator::HarnessFolder().empty()) GTEST_SKIP() << "no HP48 emulator harness (../shared/hp48emu)";
  calc = std::make_unique<EmulatedCalculator>(stateFolder);
  switch (calc->Start(model)) {
    case EmulatedCalculator::Outcome::Ready: break;
    case EmulatedCalculator::Outcome::NoEmulator: GTEST_SKIP() << "no HP48 emulator here:\n" << calc->LastOutput();
    case EmulatedCalculator::Outcome::Failed:
      FAIL() << "the emulated calculator did not come up:\n" << calc->Diagnostics();
  }
}
