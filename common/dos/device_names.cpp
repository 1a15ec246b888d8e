// The DOS device names and the device each one denotes.
#include <array>
#include <string_view>

#include "dos.h"
#include "name_text.h"

namespace {

// The DOS device names; every other name is a host file.
struct DeviceName {
  std::string_view name;
  const TextDevice* device;
};
constexpr std::array<DeviceName, 7> kDeviceNames{{
    {"CON", &kConsoleDevice},
    {"-", &kConsoleDevice},
    {"NUL", &kNullDevice},
    {"LPT1", &kPrinterDevice},
    {"LPT2", &kPrinterDevice},
    {"LPT3", &kPrinterDevice},
    {"PRN", &kPrinterDevice},
}};

}  // namespace

const TextDevice& DeviceNamed(std::string_view name) {
  name = UpToZero(name);
  if (name.size() > 1 && name.back() == ':') name.remove_suffix(1);
  for (const DeviceName& device : kDeviceNames) {
    if (SameIgnoringCase(device.name, name)) return *device.device;
  }
  return kFileDevice;
}
