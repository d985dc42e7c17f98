// A read-only stand-in for the system registry.
//
// Nothing is ever written to it. A value is answered from the host where one
// is meaningful on this system; everything else is "not found":
//   HKEY_LOCAL_MACHINE \ SOFTWARE\Microsoft\Shared Tools\MSINFO, value PATH:
//     the full file name of a system-information program found on the search
//     path (hardinfo2, hardinfo, kinfocenter, lshw-gtk,
//     gnome-system-monitor, in that order of preference); not found when none
//     is installed.
// Key paths and value names are compared without regard to letter case, "\"
// and "/" alike. Tests put values in (or hide the host's) with
// setRegistryValue and clear them with clearRegistryValues.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace osx {

inline constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;
inline constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr uint32_t HKEY_USERS = 0x80000003u;

// The text of a value, or nothing when the key or the value does not exist.
std::optional<QString> regQueryValue(uint32_t root, const QString& keyPath, const QString& valueName);

// GetKeyValue-like: true and value = the text when found; false and value =
// "" otherwise.
bool GetKeyValue(uint32_t root, const QString& keyPath, const QString& valueName, QString& value);

// Test hooks: a value given here answers instead of the host; std::nullopt
// makes the value "not found" even when the host has one.
void setRegistryValue(uint32_t root, const QString& keyPath, const QString& valueName,
                      std::optional<QString> value);
void clearRegistryValues();

// The host's system-information program (full file name), "" when none.
QString hostSystemInfoProgram();

}  // namespace osx
