// Which avatar addresses home's avatar may fetch.

#include "tests/app/screens/home/home_fakes.h"
#include "tests/support/fakes/fake_auth_handler.h"

#include "app/services/locator/service_locator.h"
#include "app/views/common/avatar_loader.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vandrel::home_test {
namespace {

using namespace services;

// Answers with the address it is given as the signed one, or with none (signing failed).
class EchoSignApi : public SignApi {
public:
    // Counts each call. It returns the given address unchanged when signs is true, and otherwise
    // returns no address.
    QCoro::Task<std::optional<QString>> getSignUrl(QString, QString url) override
    {
        ++calls;
        if (signs) {
            co_return url;
        }
        co_return std::nullopt;
    }
    bool signs = false;
    int calls = 0;
};

TEST(AvatarAddress, OnlyAWebAddressReachesTheNetworkWhetherSignedOrTheProfilesOwn)
{
    // A real PNG is written to disk for the file: case, and the same image's bytes are encoded for
    // the data: case.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("face.png"));
    QImage face(4, 4, QImage::Format_RGB32);
    face.fill(Qt::red);
    ASSERT_TRUE(face.save(file));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    face.save(&buffer, "PNG");

    struct Case {
        QString address;
        bool fetched;
    };
    const Case cases[] = {
        { QStringLiteral("https://127.0.0.1:9/face.png"), true },
        { QStringLiteral("http://127.0.0.1:9/face.png"), true },
        { QStringLiteral("http://localhost:9/face.png"), true },
        { QStringLiteral("http://cdn.example/face.png"), false },
        { QUrl::fromLocalFile(file).toString(), false },
        { QStringLiteral("qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png"), false },
        { QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), false },
        { QStringLiteral("ftp://cdn.example/face.png"), false },
        { QStringLiteral("face.png"), false },
    };
    // Every case runs both with signing and without it. When signing fails, the profile's own
    // address is what gets judged, so both paths must refuse the same addresses.
    for (const bool signs : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE((signs ? "signed " : "unsigned ") + c.address.left(60).toStdString());
            // The locator is rebuilt for each case: a signed-in fake session, a profile whose
            // avatar is the case's address, and the echoing sign service.
            auto& locator = ServiceLocator::instance();
            locator.reset();
            auto auth = std::make_shared<test_support::FakeAuthHandler>();
            auth->signedIn = true;
            auto profile = std::make_shared<SettableProfileRepository>();
            VandrelUser user;
            user.avatar = c.address;
            profile->current = user;
            auto sign = std::make_shared<EchoSignApi>();
            sign->signs = signs;
            locator.registerSingleton<AuthHandler>(auth);
            locator.registerSingleton<ProfileRepository>(profile);
            locator.registerSingleton<SignApi>(sign);

            screens::AvatarLoader avatar;
            std::vector<std::optional<QUrl>> shown;
            // Records the image address on every change, so the first entry is the decision made
            // after signing answered.
            QObject::connect(&avatar, &screens::AvatarLoader::changed, [&] { shown.push_back(avatar.imageUrl()); });
            avatar.signAndLoadAvatar();
            // The address is decided as soon as signing has answered.
            ASSERT_TRUE(QTest::qWaitFor([&] { return sign->calls == 1 && !shown.empty(); }, 5000));
            // An address is set only for a fetched case. A refused case has no address and no
            // image.
            EXPECT_EQ(shown.front().has_value(), c.fetched);
            if (!c.fetched) {
                EXPECT_TRUE(avatar.image().isNull());
            }
            locator.reset();
        }
    }
}

} // namespace
} // namespace vandrel::home_test
