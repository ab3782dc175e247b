/*
 * Sorts lights into row kinds by family and scene support, and turns the kinds into heights.
 * rowKindCounts() tallies the head of the list for height() to add up, and deviceRowHeight()
 * answers for one light; both go through rowKind(), so they agree on a light's kind.
 */
#include "ui/devicelist/RowKindCounts.h"

#include "devices/light/LightDevice.h"
#include "devices/products/ProductFamilies.h"

namespace {

enum class RowKind { vantor, strano, stranoWithScenes, other };

RowKind rowKind(const LightDevice& device)
{
    if (isAnyVantorDevice(device)) {
        return RowKind::vantor;
    }
    if (isAnyStranoDevice(device)) {
        return device.supportsScenes() ? RowKind::stranoWithScenes : RowKind::strano;
    }
    return RowKind::other;
}

} // namespace

int RowKindCounts::height(int spacing) const
{
    // Two vantor rows and one strip with scenes at spacing 10 take 270 + 185 + 30 = 485.
    return vantorRowHeight * vantor + stranoRowHeight * stranoWithoutScenes +
           stranoWithScenesRowHeight * stranoWithScenes + rows() * spacing;
}

RowKindCounts rowKindCounts(const std::optional<QList<LightDevice*>>& devices)
{
    RowKindCounts counts;
    if (!devices) {
        return counts;
    }
    // A null or a light of another kind still uses up one of the four places: with one null among
    // them, at most three are counted.
    for (const LightDevice* device : devices->mid(0, RowKindCounts::countedRows)) {
        if (device == nullptr) {
            continue;
        }
        switch (rowKind(*device)) {
        case RowKind::vantor:
            ++counts.vantor;
            break;
        case RowKind::strano:
            ++counts.stranoWithoutScenes;
            break;
        case RowKind::stranoWithScenes:
            ++counts.stranoWithScenes;
            break;
        case RowKind::other:
            break;
        }
    }
    return counts;
}

int deviceRowHeight(const LightDevice& device)
{
    switch (rowKind(device)) {
    case RowKind::strano:
        return RowKindCounts::stranoRowHeight;
    case RowKind::stranoWithScenes:
        return RowKindCounts::stranoWithScenesRowHeight;
    case RowKind::vantor:
    case RowKind::other:
        break;
    }
    return RowKindCounts::vantorRowHeight;
}
