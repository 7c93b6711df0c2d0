// Which device each COM port is: the command line, then the environment,
// then SET PORT's path, then the one USB adapter, then /dev/ttySn.
#include "serial/names.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "serial/failure.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

struct Naming : ::testing::Test {
  TempDir byId;
  void SetUp() override {
    ForgetPortNames();
    for (int n = 1; n <= 4; ++n) unsetenv(("VORLANE_COM" + std::to_string(n)).c_str());
  }
  void TearDown() override { SetUp(); }
  // An entry of the adapters' folder leading to a character device.
  void Adapter(const std::string& name, const char* device = "/dev/null") {
    fs::create_symlink(device, byId.Path() + "/" + name);
  }
};

TEST_F(Naming, TheOneUsbAdapterIsCom1AndOnlyWhenItIsAlone) {
  const std::string folder = byId.Path();
  EXPECT_EQ(OnlyUsbAdapter(folder), "");
  EXPECT_EQ(PortNamingOf(1, folder).Device, "/dev/ttyS0");
  Adapter("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  Adapter("usb-gone-if00-port0", "/nonexistent/ttyUSB9");  // unplugged: its link leads nowhere
  const PortNaming one = PortNamingOf(1, folder);
  EXPECT_EQ(one.Device, folder + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  EXPECT_EQ(one.Source, DeviceSource::UsbAdapter);
  EXPECT_EQ(PortNamingOf(2, folder).Device, "/dev/ttyS1");  // COM2 is never guessed
  Adapter("usb-Prolific_PL2303-if00-port0");
  EXPECT_EQ(OnlyUsbAdapter(folder), "");  // two: which one is the calculator's is not guessed
  EXPECT_EQ(PortNamingOf(1, folder).Device, "/dev/ttyS0");
  EXPECT_EQ(PortNamingOf(1, folder + "/missing").Device, "/dev/ttyS0");
}

TEST_F(Naming, TheOptionWinsThenTheEnvironmentThenTheSettings) {
  const std::string folder = byId.Path();
  Adapter("usb-FTDI-if00-port0");
  const struct {
    const char* Option;
    const char* Environment;
    const char* Settings;
    const char* Device;
    DeviceSource Source;
  } cases[] = {
      {"/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3", "/dev/ttyUSB1", DeviceSource::Option},
      {"", "/dev/ttyUSB2", "/dev/ttyUSB3", "/dev/ttyUSB2", DeviceSource::Environment},
      {"", "", "/dev/ttyUSB3", "/dev/ttyUSB3", DeviceSource::Settings},
  };
  for (const auto& c : cases) {
    SetUp();
    NamePortDevice(1, c.Option, DeviceSource::Option);
    if (*c.Environment) setenv("VORLANE_COM1", c.Environment, 1);
    NamePortDevice(1, c.Settings, DeviceSource::Settings);
    const PortNaming n = PortNamingOf(1, folder);
    EXPECT_EQ(n.Device, c.Device) << c.Device;
    EXPECT_EQ(n.Source, c.Source) << c.Device;
  }
  SetUp();
  NamePortDevice(3, "/dev/ttyACM0", DeviceSource::Option);
  EXPECT_EQ(PortNamingOf(3, folder).Device, "/dev/ttyACM0");
  EXPECT_EQ(PortNamingOf(1, folder).Source, DeviceSource::UsbAdapter);
  NamePortDevice(0, "/dev/x", DeviceSource::Option);  // no such port: nothing happens
  NamePortDevice(5, "/dev/x", DeviceSource::Option);
  EXPECT_EQ(PortNamingOf(5, folder).Device, "");
}

// The work area's lines: the device, the reason and what to do, within its
// width, for every reason a port does not open.
PortFailure Failure(PortFault fault, int port, const char* device, const char* group = "", LockHolder holder = {},
                    const char* lockFile = "", int32_t baud = 0, const char* owner = "") {
  return {fault, port, device, group, owner, holder, lockFile, baud};
}

TEST(PortFailureWords, EachReasonSaysWhatToDo) {
  const struct {
    PortFailure Failure;
    std::vector<std::string> Says;
  } cases[] = {
      {Failure(PortFault::Missing, 1, "/dev/ttyUSB0"), {"/dev/ttyUSB0 n'existe pas", "Branchez le câble", "--com1"}},
      {Failure(PortFault::Denied, 1, "/dev/ttyUSB0", "dialout"),
       {"accès refusé à /dev/ttyUSB0", "groupe dialout", "sudo usermod -aG dialout $USER"}},
      // A device its group may not open: joining that group would not help.
      {Failure(PortFault::Denied, 1, "/dev/ttyUSB0", "", {}, "", 0, "root"),
       {"réservé à root", "règle udev", "sudo usermod -aG dialout $USER"}},
      {Failure(PortFault::Busy, 2, "/dev/ttyS1", "", {4242, "minicom"}, "/run/lock/LCK..ttyS1"),
       {"COM2", "occupé par minicom (pid 4242)", "LCK..ttyS1", "Quittez ce programme"}},
      {Failure(PortFault::Busy, 1, "/dev/ttyS0"), {"occupé par un autre programme"}},
      {Failure(PortFault::NotSerial, 1, "/dev/null"), {"/dev/null n'est pas un port série"}},
      {Failure(PortFault::Refused, 1, "/dev/ttyS0", "", {}, "", 9600), {"refuse les réglages (9600 bauds"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = FailureLines(c.Failure, 49);
    std::string all;
    for (const std::string& line : lines) {
      size_t chars = 0;
      for (unsigned char ch : line) chars += (ch & 0xC0) != 0x80;
      EXPECT_LE(chars, 49u) << line;
      all += line + " ";
    }
    for (const std::string& s : c.Says) EXPECT_NE(all.find(s), std::string::npos) << s << " in: " << all;
  }
  EXPECT_TRUE(FailureLines(PortFailure{}, 49).empty());
}

}  // namespace
