#pragma once

// Why an image is not sent to a light: the file cannot be an image at all, or the image is not for that light.
enum class FirmwareImageProblem {
    // Missing, not a regular file, or it could not be read.
    unreadable,
    // Larger than any of the lights' images.
    tooLarge,
    // Too short to carry its header.
    tooShort,
    // The header's version is blank (all zeros or all ones, as erased memory reads).
    blankVersion,
    // The light's product takes no firmware from the program.
    productTakesNoFirmware,
    // The light has not told its board type yet, so no image can be matched against it.
    unknownBoard,
    // The image is built for another board than the light's.
    otherBoard,
};
