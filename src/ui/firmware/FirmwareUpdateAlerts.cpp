/*
 * Builds the alerts for an update that does not begin and returns them as values, leaving it to
 * the caller to show them. imageRefused keeps one headline for all problems and has refusalText
 * choose the explanation; noFirmwareImage writes its own.
 */
#include "ui/firmware/FirmwareUpdateAlerts.h"

#include "ui/kit/TextContext.h"

namespace {

constexpr TextContext alertText{"FirmwareUpdateAlerts"};

// Passed along with the refusal headline and each refusal text, so they share one comment.
const char* const refusedComment = "Alert firmware image refused.";

// Why the image is refused. The light's name is the only outside part of the texts about the light itself.
QString refusalText(FirmwareImageProblem problem, const QString& fileName, const QString& lightName)
{
    switch (problem) {
    case FirmwareImageProblem::tooLarge:
        // Both names go in through a single arg call, which replaces the markers in one pass. With
        // two chained calls, a file named "a%2.bin" would have the light's name put into its own.
        return alertText("\"%1\" is larger than any firmware image of the lights. Nothing was sent to \"%2\".",
                         refusedComment)
            .arg(fileName, lightName);
    case FirmwareImageProblem::tooShort:
        return alertText("\"%1\" is too short to be a firmware image. Nothing was sent to \"%2\".", refusedComment)
            .arg(fileName, lightName);
    case FirmwareImageProblem::blankVersion:
        return alertText("\"%1\" carries no firmware version. Nothing was sent to \"%2\".", refusedComment)
            .arg(fileName, lightName);
    case FirmwareImageProblem::otherBoard:
        return alertText("\"%1\" is firmware for another kind of light than \"%2\". Nothing was sent.", refusedComment)
            .arg(fileName, lightName);
    // This text and the next are about the light alone: their %1 is the light's name, and the file
    // name is not used.
    case FirmwareImageProblem::productTakesNoFirmware:
        return alertText("\"%1\" does not take firmware updates from Lumidock. Nothing was sent.", refusedComment)
            .arg(lightName);
    case FirmwareImageProblem::unknownBoard:
        return alertText("\"%1\" has not reported which hardware it has, so no firmware can be checked against it yet. "
                         "Nothing was sent. Try again in a moment.",
                         refusedComment)
            .arg(lightName);
    // Leaves the switch for the text below it, which also answers for a value that matches no
    // case. Without a default label, compilers can warn when a new problem has no case here.
    case FirmwareImageProblem::unreadable:
        break;
    }
    return alertText("\"%1\" could not be read. Nothing was sent to \"%2\".", refusedComment).arg(fileName, lightName);
}

} // namespace

AlertPresenter::Alert FirmwareUpdateAlerts::noFirmwareImage(const QString& lightName)
{
    AlertPresenter::Alert alert;
    alert.style = AlertPresenter::Style::Informational;
    alert.messageText = alertText("No Firmware Available", "Alert no firmware image.");
    alert.informativeText =
        alertText("Lumidock has no firmware image for \"%1\". To install an image file you have, click "
                  "\"Force\u2026\" beside the update button.",
                  "Alert no firmware image.")
            .arg(lightName);
    // A single button: there is nothing to choose, so no answer has to be handled.
    alert.buttonTitles = {alertText("OK")};
    return alert;
}

AlertPresenter::Alert FirmwareUpdateAlerts::imageRefused(FirmwareImageProblem problem, const QString& fileName,
                                                         const QString& lightName)
{
    AlertPresenter::Alert alert;
    alert.style = AlertPresenter::Style::Warning;
    alert.messageText = alertText("The Firmware Cannot Be Installed", refusedComment);
    alert.informativeText = refusalText(problem, fileName, lightName);
    alert.buttonTitles = {alertText("OK")};
    return alert;
}
