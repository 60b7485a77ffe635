#pragma once
// GameUpLoad: uploads one file to the content repository address (ApplicationConst.WebUrl) as a
// multipart form with one binary field "file". On its first frame it uploads
// <data path>/DiffSteamingAssets/version.txt. The answer is only logged: "文件上传成功" on
// success, "文件上传失败: " + the error otherwise.
#include <string>

#include "platform/reflect/ClassBuilder.h"
#include "platform/scene/Behaviour.h"

namespace tessary {

class WebClient;

class GameUpLoad : public Behaviour {
    TESSARY_COMPONENT(GameUpLoad, Behaviour)

public:
    // `filename` is not used: the field carries the name taken from `filepath`.
    void StartUpload(const std::string& filepath, const std::string& filename);
    // The client uploads go through (tests); the process one by default.
    void UseWebClient(WebClient& client) { client_ = &client; }

    // The multipart body for one file under `boundary` (which must not occur in the bytes).
    static std::string MultipartBody(const std::string& boundary, const std::string& fileName,
                                     const std::string& bytes);

    static void Reflect(ClassBuilder<GameUpLoad>& c);

protected:
    void Start() override;

private:
    WebClient* client_ = nullptr;
};

}  // namespace tessary
