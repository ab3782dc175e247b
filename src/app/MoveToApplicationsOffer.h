#pragma once

#include "foundation/desktop/ApplicationEntry.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// The offer, made at launch, to put the program among the desktop's applications: when the desktop finds no entry
// of the application (the program runs from the folder it was built in), the user is asked whether to install one
// in their own data folder. The question never holds up the launch: it is shown, the launch goes on, and the answer
// arrives later. Confirmed, the entry is written; declined, nothing is. A write that fails is logged and shown in
// an error alert.
class MoveToApplicationsOffer final {
    Q_DISABLE_COPY_MOVE(MoveToApplicationsOffer)

public:
    struct Texts {
        QString title;
        QString message;
        QString confirmButton;
        QString cancelButton;
    };

    // Shows the offer and the error alert. Both return at once: nobody may be there to answer, and the launch must
    // not wait for them.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        // answered(true) once the user confirmed; answered(false) once they declined or closed the offer. Never
        // called once the presenter is gone.
        virtual void offer(const Texts& texts, std::function<void(bool confirmed)> answered) = 0;
        virtual void presentError(const QString& message) = 0;
    };

    // Message boxes opened without a modal loop of their own.
    static std::unique_ptr<Presenter> messageBoxPresenter();

    // The text of the entry that is installed with the program, shipped inside it.
    static QString shippedEntry();

    MoveToApplicationsOffer(ApplicationEntry entry, std::unique_ptr<Presenter> presenter);
    ~MoveToApplicationsOffer();

    // The translated texts of the offer for the application's display name; "The App" stands in for a missing one.
    static Texts texts(const QString& displayName);

    // Makes the offer unless the desktop already has an entry of the application; returns at once.
    void run(const QString& displayName);

private:
    void answered(bool confirmed);

    ApplicationEntry m_entry;
    std::unique_ptr<Presenter> m_presenter;
};
