#pragma once
// The system calls under the settings file (Settings.cpp keeps its lines):
// one implementation per system family, platform/posix/ and platform/win32/.
#include <cstddef>
#include <string>

enum SettingsRead {
    SETTINGS_NO_FILE,     // nothing there: no news
    SETTINGS_NOT_OPENED,  // there, but it cannot be opened: why says so
    SETTINGS_OPENED,      // text holds it, unless why says what it is not
};
// Reads the file at path without ever blocking: anything but a regular file,
// or one of more than maxBytes, is SETTINGS_OPENED with why set and no text.
SettingsRead SettingsSys_Read(const std::string& path, size_t maxBytes, std::string* text, std::string* why);
// Makes the directories above path that are missing (the player's alone).
bool SettingsSys_MakeParents(const std::string& path, std::string* why);
// Where a write of path goes: the path, or, when it is a link (a dotfile
// manager's), the file it leads to.
std::string SettingsSys_WriteTarget(const std::string& path);
// Why there is no settings file at all (Settings_Path is empty).
const char* SettingsSys_NoPath();
