#pragma once

class LightDevice;
class QObject;

// The product families, as the interface and the application shell tell lights apart.

// A key light or ring light: VantorDevice, VantorRixDevice, VantorVellRixDevice, VantorVellDevice, VantorKeshDevice,
// HalvoDevice, HalvoVellDevice or VantorTavoDevice.
bool isAnyVantorDevice(const LightDevice& device);
// The object as a light when it is a key light or ring light; null otherwise, and for null.
LightDevice* anyVantorDevice(QObject* object);
// StranoDevice or one of its subclasses.
bool isAnyStranoDevice(const LightDevice& device);
bool isAnyStranoQuenDevice(const LightDevice& device);
