// Which host device each COM port is, and why.
//
// In order, the first that names one wins: the command line (--com1 to
// --com4), the environment (VORLANE_COM1 to VORLANE_COM4), a device path in
// the settings' SET PORT (COM1 only), then the default: for COM1 the one
// USB serial adapter of /dev/serial/by-id when there is exactly one, else
// /dev/ttyS0; COM2 to COM4 are /dev/ttyS1 to /dev/ttyS3.
#pragma once
#include <cstdint>
#include <string>

enum class DeviceSource : uint8_t { Option, Environment, Settings, UsbAdapter, Default };

struct PortNaming {
  std::string Device;
  DeviceSource Source = DeviceSource::Default;
};

constexpr const char* kUsbAdapterFolder = "/dev/serial/by-id";

// Names a port's device from the command line (Option) or the settings
// file (Settings); an empty device forgets that name.
void NamePortDevice(int port, const std::string& device, DeviceSource source);
// Forgets every name given by NamePortDevice (tests).
void ForgetPortNames();

// The device of port 1 to 4 and where its name came from; usbFolder is
// where USB adapters are listed.
PortNaming PortNamingOf(int port, const std::string& usbFolder = kUsbAdapterFolder);
// The device path of a port (PortNamingOf's).
std::string PortDevice(int port);

// The one entry of folder that leads to a character device (a USB serial
// adapter under its lasting name); empty when there are none or several.
std::string OnlyUsbAdapter(const std::string& folder);

// Why a port uses its device, in words (UTF-8, French): "option --com1",
// "variable VORLANE_COM1", "SET PORT de HP48.INI", "le seul adaptateur USB
// série branché", "par défaut".
std::string SourceWords(int port, DeviceSource source);
