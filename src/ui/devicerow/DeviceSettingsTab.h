#pragma once

// The tabs of a light's settings window, in their order there.
enum class DeviceSettingsTab { General, Colors, Scenes };
