#include "platform/hid/hidraw_nodes.h"

#include "platform/hid/fd_wait.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <libudev.h>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace qv71t::platform {
namespace {

// A node description or rule file is a line or a few; anything longer is not one.
constexpr std::uintmax_t kMaxDescriptionBytes = 4096;
constexpr std::uintmax_t kMaxRuleFileBytes = 1024 * 1024;

// The lambda takes an unsigned char because std::tolower is undefined for most negative values,
// which a plain char can hold for bytes outside ASCII.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Gives four lower-case digits, as udev rules write them once lowered, so 0xC45 becomes "0c45";
// the mask keeps the text at four digits, within the buffer.
std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFFu);
    return text;
}

std::optional<unsigned> parseHex(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    unsigned value = 0;
    char extra = 0;
    // The %c catches anything behind the number: "03" converts one item and is accepted, "03x"
    // converts two and is refused, and text without a hex digit converts none.
    if (std::sscanf(text, "%x%c", &value, &extra) != 1) {
        return std::nullopt;
    }
    return value;
}

} // namespace

device::InterfaceAccess accessOfNode(const std::string& node) {
    const UniqueFd fd(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.valid()) {
        return device::InterfaceAccess::Granted;
    }
    switch (errno) {
    case EACCES:
    case EPERM:
        return device::InterfaceAccess::Denied;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return device::InterfaceAccess::Gone;
    // Other errors, such as running out of descriptors, say nothing about the node's permissions.
    default:
        return device::InterfaceAccess::Unknown;
    }
}

// Returns an empty list when libudev cannot be used, so a caller cannot tell that from a system
// without nodes.
std::vector<HidrawNode> listHidrawNodes() {
    std::vector<HidrawNode> nodes;
    const std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), &udev_unref);
    if (!context) {
        return nodes;
    }
    const std::unique_ptr<udev_enumerate, decltype(&udev_enumerate_unref)> enumerate(
        udev_enumerate_new(context.get()), &udev_enumerate_unref);
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        return nodes;
    }
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        const std::unique_ptr<udev_device, decltype(&udev_device_unref)> hidraw(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)),
            &udev_device_unref);
        const char* devnode = hidraw ? udev_device_get_devnode(hidraw.get()) : nullptr;
        udev_device* hid =
            hidraw ? udev_device_get_parent_with_subsystem_devtype(hidraw.get(), "hid", nullptr)
                   : nullptr;
        const char* hidId =
            hid != nullptr ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
        unsigned bus = 0;
        unsigned vendor = 0;
        unsigned product = 0;
        if (devnode == nullptr || hidId == nullptr ||
            std::sscanf(hidId, "%x:%x:%x", &bus, &vendor, &product) != 3) {
            continue;
        }
        HidrawNode node;
        node.node = devnode;
        node.vendorId = static_cast<std::uint16_t>(vendor);
        node.productId = static_cast<std::uint16_t>(product);
        if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(hidraw.get(), "usb",
                                                                             "usb_interface")) {
            if (const auto number =
                    parseHex(udev_device_get_sysattr_value(usb, "bInterfaceNumber"))) {
                node.interfaceNumber = *number;
            }
            const auto attribute = [usb](const char* name) {
                return parseHex(udev_device_get_sysattr_value(usb, name));
            };
            // A missing or malformed attribute gives nullopt, which equals none of these numbers,
            // so a node is marked only when all three values were read and match.
            node.bootKeyboard = attribute("bInterfaceClass") == 3u &&
                                attribute("bInterfaceSubClass") == 1u &&
                                attribute("bInterfaceProtocol") == 1u;
        }
        node.access = accessOfNode(node.node);
        nodes.push_back(std::move(node));
    }
    // Putting shorter names first gives numeric order: "/dev/hidraw9" comes before
    // "/dev/hidraw10", which a plain string comparison would turn round.
    std::sort(nodes.begin(), nodes.end(), [](const HidrawNode& a, const HidrawNode& b) {
        return a.node.size() != b.node.size() ? a.node.size() < b.node.size() : a.node < b.node;
    });
    return nodes;
}

std::vector<HidrawNode> listStandInNodes(const std::filesystem::path& folder) {
    std::vector<HidrawNode> nodes;
    std::error_code error;
    const auto list = folder / "nodes";
    // On an error file_size returns the largest possible value, so a list whose size cannot be
    // read is refused by the same comparison.
    if (!std::filesystem::is_regular_file(list, error) ||
        std::filesystem::file_size(list, error) > kMaxDescriptionBytes) {
        return nodes;
    }
    std::ifstream in(list);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string vendor;
        std::string product;
        unsigned interface = 0;
        // The interface number is read as decimal, unlike the two ids. A name with a slash is
        // skipped, since an absolute name would replace the folder in folder / name.
        if (!(fields >> name >> vendor >> product >> interface) ||
            name.find('/') != std::string::npos) {
            continue;
        }
        const auto v = parseHex(vendor.c_str());
        const auto p = parseHex(product.c_str());
        if (!v || !p || *v > 0xFFFF || *p > 0xFFFF) {
            continue;
        }
        HidrawNode node;
        node.node = (folder / name).string();
        node.vendorId = static_cast<std::uint16_t>(*v);
        node.productId = static_cast<std::uint16_t>(*p);
        node.interfaceNumber = interface;
        std::string mark;
        node.bootKeyboard = (fields >> mark) && mark == "boot";
        // A listed node whose file does not exist stays in the result, with access Gone.
        node.access = accessOfNode(node.node);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::vector<std::filesystem::path> udevRuleFolders() {
    return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d",
            "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
}

std::optional<std::filesystem::path>
findAccessRule(const std::vector<std::filesystem::path>& folders, std::uint16_t vendorId,
               std::uint16_t productId) {
    // Built piece by piece: `"literal" + std::string` trips GCC 12's -Wrestrict
    // false positive at -O3.
    const auto quoted = [](const std::string& text) {
        std::string out(1, '"');
        out += text;
        out += '"';
        return out;
    };
    // The text starts inside the key, so it fits ATTR{idVendor} and ATTRS{idVendor} alike once the
    // line is in lower case; for 0x0C45 it is idvendor}=="0c45".
    const std::string vendorRule = std::string("idvendor}==") + quoted(hex4(vendorId));
    const std::string productRule = std::string("idproduct}==") + quoted(hex4(productId));
    for (const auto& folder : folders) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        // A folder that does not exist sets error and gives an empty loop, so the search goes on
        // with the next folder.
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            if (item.path().extension() == ".rules" && item.is_regular_file(error) &&
                item.file_size(error) <= kMaxRuleFileBytes) {
                files.push_back(item.path());
            }
        }
        // directory_iterator promises no order; sorting makes the first match the same each time.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::ifstream in(file);
            std::string line;
            while (std::getline(in, line)) {
                const std::string text = lowered(line);
                if (text.find('#') == 0) {
                    continue;
                }
                if (text.find(vendorRule) != std::string::npos &&
                    text.find(productRule) != std::string::npos) {
                    return file;
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace qv71t::platform
