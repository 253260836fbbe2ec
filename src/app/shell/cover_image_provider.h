#pragma once
// The image provider behind the cover views: "image://cover/..." addresses name a picture
// file, the picture's version and the image cache generation, so that a rewritten picture
// or a cleared cache gives a new address. Files are decoded on worker threads at the size
// the view asks for, within the decoding limits.

#include <QQuickAsyncImageProvider>
#include <QUrl>

#include <atomic>

class QQmlEngine;

namespace vestrel {

class CoverImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr const char* kId = "cover";

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The address of the picture file `path` at a version and a cache generation.
    static QUrl imageUrl(const QString& path, int version, int generation);

    // Images decoded so far, and how many of them on the UI thread (there should be none).
    static int decodeCount() { return s_decodes.load(); }
    static int uiThreadDecodeCount() { return s_uiThreadDecodes.load(); }

private:
    friend class CoverImageJob;
    static inline std::atomic<int> s_decodes{0};
    static inline std::atomic<int> s_uiThreadDecodes{0};
};

// Makes the provider known to `engine` (which owns it afterwards).
void registerCoverImageProvider(QQmlEngine* engine);

}  // namespace vestrel
