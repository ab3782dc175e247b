#pragma once

// The tabs of a light's settings window, in the order the window shows them.
enum class DeviceSettingsTab { General, Colors, Scenes };
