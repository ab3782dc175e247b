#pragma once

class LightDevice;
class QObject;

// The product families, as the interface and the application shell tell lights apart.

// A key light or ring light: a product of the Vantor family in the product table (the Vantor, Vantor Rix, Vantor Vell
// Rix, Vantor Vell, Vantor Kesh, Halvo, Halvo Vell and Vantor Tavo).
bool isAnyVantorDevice(const LightDevice& device);
// The object as a light when it is a key light or ring light; null otherwise, and for null.
LightDevice* anyVantorDevice(QObject* object);
// A Strano strip of any kind: the Strano, the Oru Strano and the Strano Quen.
bool isAnyStranoDevice(const LightDevice& device);
bool isAnyStranoQuenDevice(const LightDevice& device);
