#pragma once

#include "desktop/ApplicationEntry.h"
#include "foundation/config/Preferences.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// The offer, made at launch, to put the program among the desktop's applications: when the desktop finds no entry
// of the application (the program runs from the folder it was built in), the user is asked whether to add one to
// their own data folder (~/.local/share: the entry to its applications, the icon to its icon theme). The question
// never holds up the launch: it is shown, the launch goes on, and the answer arrives later. Confirmed, the entry and
// its icon are written; declined ("Don't Add"), nothing is, and the decline is kept ("desktopEntryOfferDeclined"), so
// that the question is not asked again. Dismissed (Escape, the close button, the program's end) it is "not now":
// nothing is written or kept, and the next start asks again. A write that fails is logged and shown in an error
// alert.
class MoveToApplicationsOffer final {
    Q_DISABLE_COPY_MOVE(MoveToApplicationsOffer)

public:
    enum class Answer { confirmed, declined, dismissed };

    struct Texts {
        QString title;
        QString message;
        // The folder the message speaks of, shown on a line of its own after it.
        QString location;
        QString confirmButton;
        QString cancelButton;
    };

    // Shows the offer and the error alert. Both return at once: nobody may be there to answer, and the launch must
    // not wait for them.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        // answered() once the user confirmed, declined or dismissed the offer. Never called once the presenter is
        // gone.
        virtual void offer(const Texts& texts, std::function<void(Answer)> answered) = 0;
        virtual void presentError(const QString& message) = 0;
    };

    // Message boxes opened without a modal loop of their own.
    static std::unique_ptr<Presenter> messageBoxPresenter();

    // The text of the entry that is installed with the program, shipped inside it.
    static QString shippedEntry();
    // The text of the scalable icon the entry names, shipped inside the program.
    static QString shippedIcon();

    // The decline is kept in the preferences' store.
    MoveToApplicationsOffer(ApplicationEntry entry, std::unique_ptr<Presenter> presenter, Preferences preferences);
    ~MoveToApplicationsOffer();

    // The translated texts of the offer for the application's display name and the data folder the entry and icon
    // go to (a folder in the home folder shown from "~"); "The App" stands in for a missing name.
    static Texts texts(const QString& displayName, const QString& folder);

    // Makes the offer unless the desktop already has an entry of the application or the user declined it before;
    // returns at once.
    void run(const QString& displayName);

private:
    void answered(Answer answer);

    ApplicationEntry m_entry;
    std::unique_ptr<Presenter> m_presenter;
    Preferences m_preferences;
};
