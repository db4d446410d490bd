/*
 * A text browser that fetches http and https pages and images itself, caching each reply under its
 * address without fragment, and a small dialog around it with an address box and back and forward
 * buttons. doSetSource hands uncached remote pages to FetchPage, whose reply is shown only if no
 * other page was asked for meanwhile. loadResource answers from the cache and starts image fetches
 * that redraw the document when they land. Local files go through QTextBrowser's own loading, with
 * an error page when a page cannot be read.
 */
#include "ui/uKivWebBrowser.h"
#include "settings/uApplIniFile.h"
#include "ui/uKivResources.h"
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A page that never answers must not leave the window waiting for ever.
constexpr int FetchTimeoutMs = 20000;
} // namespace

TKivTextBrowser::TKivTextBrowser(QWidget* parent) : QTextBrowser(parent) {}

bool TKivTextBrowser::IsRemote(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

QUrl TKivTextBrowser::WithoutFragment(QUrl url)
{
    // A fragment names a place inside a page, not another page, so cache keys and the pending
    // check ignore it.
    url.setFragment(QString());
    return url;
}

QByteArray TKivTextBrowser::ErrorPage(const QUrl& url, const QString& reason)
{
    // The address and the reason are both escaped, so angle brackets in either show as text
    // instead of becoming markup.
    return QString("<html><head><meta charset=\"utf-8\"></head><body><h3>%1</h3><p>%2</p></body></html>")
        .arg(url.toDisplayString().toHtmlEscaped(), reason.toHtmlEscaped())
        .toUtf8();
}

// Relative addresses inside a remote page belong to that page's server.
QUrl TKivTextBrowser::Absolute(const QUrl& url) const
{
    if (!url.isRelative())
        return url;
    // The shown source is tried first, then the document's base; a relative address inside a local
    // page stays relative for QTextBrowser to resolve.
    if (IsRemote(source()))
        return source().resolved(url);
    if (IsRemote(document()->baseUrl()))
        return document()->baseUrl().resolved(url);
    return url;
}

void TKivTextBrowser::Navigate(const QString& address)
{
    // Text without a scheme is taken as a local file relative to the current directory.
    const QUrl url = QUrl::fromUserInput(address, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid() || url.isEmpty())
        return;
    // Dropping the cached copy makes every Connect fetch the page anew, even one already seen.
    Fetched.remove(WithoutFragment(url));
    // setSource on the same document with another fragment would only scroll; reload goes through
    // doSetSource again and, the cache entry being gone, fetches it.
    if (!source().isEmpty() && WithoutFragment(url) == WithoutFragment(source()))
        reload();
    else
        setSource(url);
}

void TKivTextBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    const QUrl url = Absolute(name);
    // An uncached remote page is not shown yet: the view keeps its old page until FetchPage's
    // reply arrives.
    if (IsRemote(url) && !Fetched.contains(WithoutFragment(url))) {
        FetchPage(url, type);
        return;
    }
    // Showing any page at all withdraws the claim of a fetch still under way.
    PendingPage.clear();
    QTextBrowser::doSetSource(url, type);
    emit PageShown(url);
}

QVariant TKivTextBrowser::loadResource(int type, const QUrl& name)
{
    const QUrl url = Absolute(name);
    const bool page = type == QTextDocument::HtmlResource || type == QTextDocument::MarkdownResource;
    if (IsRemote(url)) {
        const auto it = Fetched.constFind(WithoutFragment(url));
        if (it != Fetched.cend())
            return *it;
        // An image not yet cached comes back empty now and is fetched in the background.
        if (type == QTextDocument::ImageResource)
            FetchImage(WithoutFragment(url));
        return page ? QVariant(ErrorPage(url, tr("This page is no longer at hand."))) : QVariant();
    }
    QVariant data = QTextBrowser::loadResource(type, name);
    if (data.isNull() && page)
        return ErrorPage(url, tr("The file could not be read."));
    return data;
}

void TKivTextBrowser::FetchPage(const QUrl& url, QTextDocument::ResourceType type)
{
    // Remembered so the reply handler can tell whether the page is still wanted.
    PendingPage = url;
    QNetworkRequest request(WithoutFragment(url));
    // The transfer timeout aborts a reply that stays silent that long, which still ends in
    // finished with an error.
    request.setTransferTimeout(FetchTimeoutMs);
    QNetworkReply* reply = Network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, type] {
        reply->deleteLater();
        // Stored even when no longer wanted, so coming back later finds it; a failure is stored as
        // its error page and is not fetched again until Navigate removes it.
        Fetched.insert(WithoutFragment(url), reply->error() == QNetworkReply::NoError
                                                 ? reply->readAll()
                                                 : ErrorPage(url, reply->errorString()));
        if (PendingPage != url)
            return; // the user has gone elsewhere meanwhile
        PendingPage.clear();
        QTextBrowser::doSetSource(url, type);
        emit PageShown(url);
    });
}

void TKivTextBrowser::FetchImage(const QUrl& url)
{
    // One request per address: every layout pass may ask for the same image while its reply is
    // still pending.
    if (ImagesInFlight.contains(url))
        return;
    ImagesInFlight.insert(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(FetchTimeoutMs);
    QNetworkReply* reply = Network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        ImagesInFlight.remove(url);
        // A failed image stays empty rather than being asked for again at every layout.
        Fetched.insert(url, reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray());
        // Marking the whole document dirty makes it lay out again, and loadResource now finds the
        // image in the cache.
        document()->markContentsDirty(0, document()->characterCount());
    });
}

TfKivWebBrowser::TfKivWebBrowser(const QString& startAddress, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMaximizeButtonHint)
{
    EnsureKivResources();
    setObjectName("fKivWebBrowser");
    setWindowTitle("Kiv Web Browser");
    resize(688, 446);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(41);
    layout->addWidget(Panel1);

    Edit1 = new QLineEdit(startAddress, Panel1);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(32, 10, 193, 21);
    // Return in the address box does the same as the Connect button.
    connect(Edit1, &QLineEdit::returnPressed, this, &TfKivWebBrowser::sbtnConnectClick);

    sbtnConnect = new QToolButton(Panel1);
    sbtnConnect->setObjectName("sbtnConnect");
    sbtnConnect->setText("Connect");
    sbtnConnect->setAutoRaise(true);
    QFont connectFont("Times New Roman");
    connectFont.setBold(true);
    sbtnConnect->setFont(connectFont);
    sbtnConnect->setGeometry(234, 8, 75, 25);
    connect(sbtnConnect, &QToolButton::clicked, this, &TfKivWebBrowser::sbtnConnectClick);

    sbtnGoBack = new QToolButton(Panel1);
    sbtnGoBack->setObjectName("sbtnGoBack");
    sbtnGoBack->setIcon(QIcon(":/images/go-back.png"));
    sbtnGoBack->setAutoRaise(true);
    sbtnGoBack->setGeometry(315, 8, 23, 25);
    connect(sbtnGoBack, &QToolButton::clicked, this, &TfKivWebBrowser::sbtnGoBackClick);

    sbtnGoForward = new QToolButton(Panel1);
    sbtnGoForward->setObjectName("sbtnGoForward");
    sbtnGoForward->setIcon(QIcon(":/images/go-forward.png"));
    sbtnGoForward->setAutoRaise(true);
    sbtnGoForward->setGeometry(344, 8, 23, 25);
    connect(sbtnGoForward, &QToolButton::clicked, this, &TfKivWebBrowser::sbtnGoForwardClick);

    // The browser takes all the height below the fixed 41-pixel panel.
    WebBrowser1 = new TKivTextBrowser(this);
    WebBrowser1->setObjectName("WebBrowser1");
    layout->addWidget(WebBrowser1);
}

QString TfKivWebBrowser::DefaultHomePage(const QString& programFolder)
{
    return QDir(programFolder).filePath("HelpFiles/KivHome.html");
}

QString TfKivWebBrowser::HomePage(const TApplIniFile& settings, const QString& programFolder)
{
    // The settings may name another home page; the help folder's KivHome.html is the fallback.
    return settings.ReadHomePage(DefaultHomePage(programFolder));
}

// The address is used as typed; following links inside the page leaves it alone.
void TfKivWebBrowser::sbtnConnectClick()
{
    WebBrowser1->Navigate(Edit1->text());
}

void TfKivWebBrowser::sbtnGoBackClick()
{
    WebBrowser1->backward();
}

void TfKivWebBrowser::sbtnGoForwardClick()
{
    WebBrowser1->forward();
}

// Coming back to the window loads the address in Edit1 again.
bool TfKivWebBrowser::event(QEvent* event)
{
    // The base class handles the event first; every activation, the first one on opening included,
    // then loads Edit1's address again.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        sbtnConnectClick();
    return handled;
}
