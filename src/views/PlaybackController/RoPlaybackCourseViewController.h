#pragma once

#include "platform/base/Value.h"
#include "platform/ui/ViewController.h"

#include <string>

// The recorded-lesson playback, presented modally over the screen that offers a lesson's
// videos. For now it keeps what it is given and a back button dismisses it; the panes come
// with the playback feature.
class RoPlaybackCourseViewController : public platform::ViewController {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    // The recording's id at the media service.
    void setCourse_id(std::string id) { course_id_ = std::move(id); }
    const std::string& course_id() const { return course_id_; }
    void setSchoolServerAddress(std::string address) { schoolServerAddress_ = std::move(address); }
    const std::string& schoolServerAddress() const { return schoolServerAddress_; }
    void setVeServerAddress(std::string address) { veServerAddress_ = std::move(address); }
    const std::string& veServerAddress() const { return veServerAddress_; }
    // The kind of recording, as the media service's menu names it ("2", "3", "4").
    void setVideoType(std::string type) { videoType_ = std::move(type); }
    const std::string& videoType() const { return videoType_; }
    // The video row, whole.
    void setDic(platform::Value row) { dic_ = std::move(row); }
    const platform::Value& dic() const { return dic_; }

protected:
    void viewDidLoad() override;

private:
    std::string course_id_, schoolServerAddress_, veServerAddress_, videoType_;
    platform::Value dic_;
};
