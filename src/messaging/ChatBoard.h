#pragma once

#include "core/BaseBoard.h"
#include "messaging/ChatRegistration.h"
#include "core/FaceSelectHost.h"
#include "platform/base/Value.h"
#include "platform/ui/AutoGrowTextView.h"
#include "platform/ui/ImagePicker.h"

#include <memory>
#include <optional>

namespace platform {
class Button;
class SignalButton;
class FormRequest;
struct Notice;
}  // namespace platform
class FaceSelectView;

// The chat with one user: the conversation as the chat store holds it, an input bar with emoji,
// and sending text and pictures to the school server. While shown it is the poller's open chat:
// the poller asks every 5 s, counts the partner's messages as read and reloads this list.
class ChatBoard : public BaseBoard,
                  public ChatRegistration,
                  public FaceSelectHost,
                  public platform::AutoGrowTextViewDelegate,
                  public platform::ImagePickerDelegate {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string FACE();
    static std::string PHOTO();
    static std::string CAMERA();
    static std::string LOCAL();
    static std::string SEND();
    static std::string PHOTO_FULL();

    static constexpr const char* kSendPath = "app/talk/send_msg.action";
    static constexpr int kTagText = 9529;
    static constexpr int kTagPicture = 9530;
    static constexpr double kBarHeight = 50;
    static constexpr double kBarsAbove = 64;
    static constexpr double kFacePanelHeight = 160;
    // Pictures wider than this are scaled down to it before they are sent.
    static constexpr int kMaxPictureWidth = 640;
    static constexpr const char* kSendingTip = "正在发送";

    // The partner: `id` and `nickName` are read, never changed.
    void setDictFriend(platform::Value user) { dictFriend_ = std::move(user); }
    const platform::Value& dictFriend() const { return dictFriend_; }

    // ChatRegistration
    std::string chatPartnerId() const override { return dictFriend_["id"].toText(); }
    void loadCache() override;

    const platform::Value& arrayMessage() const { return arrayMessage_; }
    platform::View* imgToolBar() const { return imgToolBar_.get(); }
    platform::AutoGrowTextView* textView() const { return textView_.get(); }
    platform::Button* btnSend() const;
    FaceSelectView* facePanel() const { return facePanel_.get(); }

    void handleUISignal_ChatBoard(platform::UISignal& signal);
    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleRequest(platform::FormRequest& request) override;

    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
    std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath path) override;

    void chooseFace(const std::string& token) override;
    void delFace() override {}
    void growingTextViewWillChangeHeight(platform::AutoGrowTextView& view, double height) override;
    void growingTextViewDidChange(platform::AutoGrowTextView& view) override;
    void imagePickerDidFinishPicking(platform::ImagePicker& picker, const platform::PixelImageRef& original) override;
    void imagePickerDidCancel(platform::ImagePicker& picker) override;

private:
    void loadContent();
    void buildInputBar();
    void layoutForAppearance();
    void register_();
    void unregister();
    void clearUnreadCount();
    void openFaces();
    void send();
    void choosePhoto();
    void presentPicker(platform::ImagePicker::Source source);
    void sendImage(const platform::PixelImageRef& picture);
    void sendFinished(platform::FormRequest& request);
    static platform::Value sentMessage(const platform::FormRequest& request, const platform::Value& echo);
    void fileSent(const platform::Value& message, int tag);
    void saveMessage(const platform::Value& message);
    void receiveMessage(const platform::Value& message);
    void refreshSendButton();
    void keyboardWillChangeFrame(const platform::Notice& notice);
    void showFullPicture(platform::UISignal& signal);
    void scrollToEnd();

    platform::Value dictFriend_;
    platform::Value arrayMessage_ = platform::Value::array();
    // The chat store's write count when the rows were read.
    std::optional<unsigned long long> readAtWrites_;
    std::shared_ptr<platform::View> imgToolBar_;
    std::shared_ptr<platform::AutoGrowTextView> textView_;
    std::shared_ptr<platform::SignalButton> btnFace_, btnPhoto_, btnSend_;
    std::shared_ptr<FaceSelectView> facePanel_;
    std::weak_ptr<platform::FormRequest> textSend_;
};
