/*
 * Tests the help browser window. It loads local files or remote pages into a text browser when the
 * window is activated or the Connect button is clicked, and when Return is pressed in the address
 * field. It also follows links and steps back and forward through its history. A small HTTP server
 * on the loopback interface serves remote pages from a map and records every request path, so a
 * test can check that history replays pages without fetching them again. Remote pages load
 * asynchronously, so those tests wait for the browser's PageShown signal before looking at the
 * text.
 */
#include "support/TestFiles.h"
#include "support/UiTestHelpers.h"
#include "platform/IniFile.h"
#include "settings/uApplIniFile.h"
#include "ui/uKivWebBrowser.h"
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>

namespace {

// Serves fixed pages over HTTP/1.0 on the loopback interface and counts the requests.
class TinyHttpServer {
public:
    // Keyed by the request path with its leading slash, for example "/start".
    std::map<QByteArray, QByteArray> Pages;
    // One entry per complete request, in the order the requests arrived.
    QStringList Requests;

    TinyHttpServer()
    {
        // No port is given, so the system picks a free one. Url reads it back.
        Server.listen(QHostAddress::LocalHost);
        QObject::connect(&Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = Server.nextPendingConnection()) {
                // The socket is the context object, so the connection goes away when the socket is
                // deleted after it disconnects.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url(const char* path) const { return QString("http://127.0.0.1:%1%2").arg(Server.serverPort()).arg(path); }

private:
    void Answer(QTcpSocket* socket)
    {
        // A request may arrive in pieces. Bytes gather per socket until the blank line that ends
        // the headers.
        QByteArray& request = Buffers[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // The path is the second space-separated word of the request line: "GET /next HTTP/1.0"
        // gives "/next".
        const QByteArray path = request.split(' ').value(1);
        Requests << QString::fromLatin1(path);
        const auto page = Pages.find(path);
        // An unknown path still gets an HTML body, sent with status 404.
        const QByteArray body = page != Pages.end() ? page->second : QByteArray("<p>missing</p>");
        socket->write((page != Pages.end() ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n")
                      + QByteArray("Content-Type: text/html; charset=utf-8\r\nContent-Length: ")
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // HTTP/1.0 with Connection: close, so closing the socket marks the end of the body as
        // well. The buffer is dropped once the socket is answered.
        socket->disconnectFromHost();
        Buffers.erase(socket);
    }
    QTcpServer Server;
    std::map<QTcpSocket*, QByteArray> Buffers;
};

class WebBrowserTest : public ::testing::Test {
protected:
    QTemporaryDir Folder;

    static TKivTextBrowser* Browser(TfKivWebBrowser& window)
    {
        return Component<TKivTextBrowser>(&window, "WebBrowser1");
    }
    static void Activate(TfKivWebBrowser& window)
    {
        // The event is sent straight to the window, so no real focus change is needed for the
        // window to reload.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&window, &activate);
    }
    static void Click(TfKivWebBrowser& window, const char* button)
    {
        QTest::mouseClick(Component<QToolButton>(&window, button), Qt::LeftButton);
    }
};

TEST_F(WebBrowserTest, LocalPagesLoadOnActivationFollowLinksAndGoBackAndForward)
{
    const QString first = Folder.filePath("first.html");
    WriteAll(first, "<p>first page</p><a href=\"second.html\">on</a>");
    WriteAll(Folder.filePath("second.html"), "<p>second page</p>");

    TfKivWebBrowser window(first);
    TKivTextBrowser* browser = Browser(window);
    // The start address is shown in Edit1 but is not loaded until the window is activated.
    EXPECT_EQ(Component<QLineEdit>(&window, "Edit1")->text(), first);
    EXPECT_EQ(window.windowTitle(), "Kiv Web Browser");

    Activate(window);
    EXPECT_TRUE(browser->toPlainText().contains("first page"));

    browser->setSource(QUrl("second.html")); // what a click on the link does
    EXPECT_TRUE(browser->toPlainText().contains("second page"));
    // Following a link does not change Edit1, which is why activating the window again goes back
    // to the first page.
    EXPECT_EQ(Component<QLineEdit>(&window, "Edit1")->text(), first);

    Click(window, "sbtnGoBack");
    EXPECT_TRUE(browser->toPlainText().contains("first page"));
    Click(window, "sbtnGoBack"); // nothing further back: stays
    EXPECT_TRUE(browser->toPlainText().contains("first page"));
    Click(window, "sbtnGoForward");
    EXPECT_TRUE(browser->toPlainText().contains("second page"));

    // Coming back from another window loads the address in Edit1 again, changed on disk meanwhile.
    WriteAll(first, "<p>first page, edited</p>");
    Activate(window);
    EXPECT_TRUE(browser->toPlainText().contains("first page, edited"));
}

TEST_F(WebBrowserTest, StartAddressComesFromTheSettingsElseTheBundledPage)
{
    TIniFile ini(Folder.filePath("kiv.ini"));
    TApplIniFile settings(&ini);
    // With no HomePage key, the address is the bundled page under the folder that was passed in.
    EXPECT_EQ(TfKivWebBrowser::HomePage(settings, "/opt/kiv"), "/opt/kiv/HelpFiles/KivHome.html");
    ini.WriteString("Application", "HomePage", "https://example.com/kiv");
    EXPECT_EQ(TfKivWebBrowser::HomePage(settings, "/opt/kiv"), "https://example.com/kiv");
}

TEST_F(WebBrowserTest, TypedAddressLoadsOnEnterAndMissingFileShowsAnErrorPage)
{
    // The address names a file that is never written, so Connect shows an error page instead of
    // leaving the browser blank.
    TfKivWebBrowser window(Folder.filePath("none.html"));
    auto* edit = Component<QLineEdit>(&window, "Edit1");
    Click(window, "sbtnConnect");
    EXPECT_TRUE(Browser(window)->toPlainText().contains("could not be read"));

    WriteAll(Folder.filePath("typed.html"), "<p>typed page</p>");
    edit->setText(Folder.filePath("typed.html"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(Browser(window)->toPlainText().contains("typed page"));
}

TEST_F(WebBrowserTest, RemotePagesAreFetchedAndHistoryReplaysThemWithoutFetchingAgain)
{
    TinyHttpServer server;
    server.Pages["/start"] = "<p>remote start</p><a href=\"/next\">next</a>";
    server.Pages["/next"] = "<p>remote next</p>";

    TfKivWebBrowser window(server.Url("/start"));
    TKivTextBrowser* browser = Browser(window);
    // The spy is made before any click, so no PageShown emission can be missed.
    QSignalSpy shown(browser, &TKivTextBrowser::PageShown);

    Click(window, "sbtnConnect");
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_TRUE(browser->toPlainText().contains("remote start"));

    browser->setSource(QUrl("/next")); // relative to the remote page
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_TRUE(browser->toPlainText().contains("remote next"));
    EXPECT_EQ(browser->source().toString(), server.Url("/next"));

    Click(window, "sbtnGoBack");
    EXPECT_TRUE(browser->toPlainText().contains("remote start"));
    // Only two requests were made: going back showed the page it had kept and did not fetch it
    // again.
    EXPECT_EQ(server.Requests, QStringList({"/start", "/next"}));

    // Connect fetches the address again; a server error shows as a page, not as nothing.
    server.Pages["/start"] = "<p>remote start, changed</p>";
    Click(window, "sbtnConnect");
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_TRUE(browser->toPlainText().contains("remote start, changed"));

    window.findChild<QLineEdit*>("Edit1")->setText(server.Url("/gone"));
    Click(window, "sbtnConnect");
    ASSERT_TRUE(shown.wait(5000));
    // The 404 page is still shown and names the missing path, and the browser is no longer
    // loading.
    EXPECT_TRUE(browser->toPlainText().contains("/gone"));
    EXPECT_FALSE(browser->IsLoading());
}

} // namespace
