/*
 * Shows a friend-request alert with one text field. Confirming with non-blank text calls send,
 * confirming with blank text shows kBlankTip, and cancelling does nothing.
 */
#include "core/FriendRequestAlert.h"

#include "core/BlankText.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToastCenter.h"

#include <vector>

using namespace platform;

void FriendRequestAlert::show(std::weak_ptr<Responder> owner, std::function<void(const std::string&)> send)
{
    auto alert = make<AlertView>("验证申请", "您需要发送验证申请,并在对方通过后才能成为朋友。", "取消",
                                 std::vector<std::string>{"确定"});
    alert->setAlertStyle(AlertStyle::PlainTextInput);
    alert->textField()->setPlaceholder("50字内");
    alert->setHandler([owner = std::move(owner), send = std::move(send)](AlertView& shown, int index) {
        // The owner is held weakly: once it is gone, a press sends nothing.
        if (!owner.lock() || index == shown.cancelButtonIndex()) return;
        std::string text = shown.inputText();
        // BlankText decides what counts as blank, so the blank tip and send never both happen.
        if (BlankText::isBlank(text))
            ToastCenter::shared().showMessage(kBlankTip);
        else
            send(text);
    });
    alert->show();
}
