/*
 * Downloads one address into a file with a single GET and follows redirects itself. It reports
 * each final answer to the host pacer, decodes the body, and writes it block by block under a byte
 * limit. A watchdog ends transfers that are too slow or stalled. Setters are applied before
 * `BeginDownload`. Each attempt ends in one of `DownloadComplete`, `DownloadTooLarge`,
 * `DownloadError` or `ServerAskedToWait`, or is restarted once when nothing arrived. `stopReading`
 * runs before every one of these signals, so the reply and the uncommitted file are already gone
 * when a handler runs.
 */
#include "download/transfer/ParallelTransfer.h"
#include "common/FolderFile.h"
#include "common/Text.h"
#include "net/BodyDecoder.h"
#include "net/DownloadNetwork.h"
#include "net/ResponseChecks.h"
#include "download/schedule/ServerAnswer.h"
#include "download/list/RowTexts.h"
#include "platform/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace peldora {

ParallelTransfer::ParallelTransfer(DownloadNetwork& network, const Clock& clock, QObject* parent)
    : QObject(parent), m_network(network), m_clock(clock), m_watchdog(new QTimer(this)) {
    m_watchdog->setInterval(1000);
    connect(m_watchdog, &QTimer::timeout, this, &ParallelTransfer::onWatchdog);
}

ParallelTransfer::~ParallelTransfer() {
    // Destroying a running transfer cancels its file, so nothing uncommitted stays on disk.
    stopReading();
}

void ParallelTransfer::setWatchdogIntervalMs(int ms) {
    m_watchdog->setInterval(ms);
}

void ParallelTransfer::BeginDownload(const QString& address, const QString& savePath,
                               const QString& referrer) {
    Q_UNUSED(referrer);
    // A reused instance first drops the reply and file of its previous transfer.
    stopReading();
    m_savePath = savePath;
    m_stallClock = m_clock.elapsedSeconds();
    m_lastTotal = -1;
    m_lastReceived = 0;
    m_receivedAtLastCheck = 0;
    m_running = true;
    m_watchdog->start();
    static const QRegularExpression amp(QStringLiteral("&amp;"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Example: "a?x=1&amp;y=2" becomes "a?x=1&y=2" before the host is taken from it.
    m_address = TrimSpaces(QString(address).replace(amp, QStringLiteral("&")));
    m_host = HostPacer::HostOf(m_address);
    startRead(false);
}

void ParallelTransfer::startRead(bool fallback) {
    m_fallback = fallback;
    // Each attempt opens a fresh file and resets the decoder, so the first data of the new reply
    // builds a decoder from that reply's own headers.
    m_file = std::make_unique<FolderFile>(m_savePath, m_replaceExisting);
    m_decoder.reset();
    m_rate.reset();
    m_written = 0;
    m_wasDecoded = false;
    QNetworkRequest request = DownloadNetwork::Request(QUrl(m_address));
    // The first read always goes to the network, never to a cached copy.
    if (!fallback)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
    // The redirect count restarts with every attempt, including the fallback.
    m_hops = 0;
    sendRequest(request);
    m_ticket = m_network.pacer().requestStarted(m_host, m_clock.elapsedSeconds());
}

void ParallelTransfer::sendRequest(const QNetworkRequest& request) {
    QNetworkReply* reply = m_network.parallelManager()->get(request);
    m_reply = reply;
    m_request = request;
    m_answerReported = false;
    // The 4 MiB read buffer bounds how much body Qt holds in memory for the reply.
    reply->setReadBufferSize(4 * 1024 * 1024);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ParallelTransfer::tookRedirect);
    connect(reply, &QNetworkReply::readyRead, this, &ParallelTransfer::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &ParallelTransfer::onFinished);
}

bool ParallelTransfer::tookRedirect() {
    // A redirect can only be judged once a status code exists.
    if (!m_reply || !m_running ||
        !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const QUrl next = FollowableRedirect(*m_reply, m_hops, DownloadNetwork::kMaxRedirects);
    if (next.isEmpty()) {
        if (!EndedOnRefusedRedirect(*m_reply)) return false;
        fail(kRefusedRedirectText);
        return true;
    }
    QNetworkReply* redirect = m_reply;
    m_reply = nullptr;
    // Disconnecting before the abort keeps the aborted reply's finished signal away from
    // onFinished.
    redirect->disconnect(this);
    redirect->abort();
    redirect->deleteLater();
    ++m_hops;
    // The copied request keeps attributes such as the cache control, with only its URL changed.
    QNetworkRequest request = m_request;
    request.setUrl(next);
    sendRequest(request);
    return true;
}

bool ParallelTransfer::reportAnswer() {
    // A reply is reported once. Before a status exists there is nothing to report, and the
    // transfer carries on.
    if (m_answerReported || !m_reply) return true;
    if (!m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return true;
    m_answerReported = true;
    const ServerAnswer answer = ReportReply(m_network.pacer(), m_host, *m_reply, m_clock, m_ticket);
    if (!answer.asksToWait()) return true;
    // Nothing of the answer is kept: the row waits for its host (or gives up).
    stopReading();
    emit ServerAskedToWait(answer.answer == HostPacer::Answer::TooLong, answer.seconds, m_savePath);
    return false;
}

void ParallelTransfer::onReadyRead() {
    if (!m_reply || !m_running) return;
    // Order matters: a redirect or a refused answer must stop the body before any byte of it is
    // written.
    if (tookRedirect() || !reportAnswer()) return;
    if (!m_file->isOpen() && !m_file->open()) {
        fail(kCannotDownloadMessage);
        return;
    }
    // The framing check and the decoder are set up once, on the first data of a reply.
    if (!m_decoder) {
        const QString fault = FramingFault(*m_reply);
        if (!fault.isEmpty()) {
            fail(fault);
            return;
        }
        m_decoder = std::make_unique<BodyDecoder>(m_reply->rawHeader("Content-Encoding"));
        m_wasDecoded = m_decoder->decoding();
    }
    // `received` counts bytes as they arrive over the network, while `m_written` counts decoded
    // bytes, which are the only ones checked against the limit.
    qint64 received = m_lastReceived;
    for (;;) {
        const QByteArray piece = m_reply->read(256 * 1024);
        if (piece.isEmpty()) break;
        // The limit holds for the bytes written, after any decoding, and is checked block by
        // block: a small body that inflates never gets far past it, on disk or in memory.
        bool tooLarge = false;
        bool writeFailed = false;
        const BodyDecoder::Fed fed = m_decoder->feed(piece, [&](const char* data, qsizetype n) {
            // A negative limit means no limit. Example: with a limit of 1000, 900 bytes written
            // and a 200-byte block, 1100 is over, so the write stops.
            if (m_maxBytes >= 0 && m_written + n > m_maxBytes) {
                tooLarge = true;
                return false;
            }
            if (m_file->write(data, n) != n) {
                writeFailed = true;
                return false;
            }
            m_written += n;
            return true;
        });
        if (tooLarge) {
            // The delivery is reported before stopReading, which releases the reply it needs.
            ReportDelivered(m_network.pacer(), m_host, *m_reply);
            stopReading();
            emit DownloadTooLarge(m_savePath);
            return;
        }
        if (writeFailed || fed != BodyDecoder::Fed::Ok) {
            fail(kDownloadFailedText);
            return;
        }
        received += piece.size();
    }
    // Nothing new arrived, so no progress is emitted.
    if (received == m_lastReceived) return;
    const qint64 total = AnswerLength(*m_reply);
    m_lastTotal = total;
    m_lastReceived = received;
    emit DownloadProgress(received, total, m_savePath);
}

void ParallelTransfer::onFinished() {
    if (!m_reply || !m_running || tookRedirect()) return;
    QNetworkReply* reply = m_reply;
    // Bytes still buffered are drained first. A signal emitted there may stop this transfer, and
    // the QPointer guards against its deletion.
    if (reply->bytesAvailable() > 0) {
        QPointer<ParallelTransfer> self(this);
        onReadyRead();
        if (!self || !m_running) return;
    }
    // A reply lost to a transport error has no answer to report.
    if (!IsTransportError(reply->error()) && !reportAnswer()) return;
    // The error, the redirect state and the framing fault are read before the reply is released.
    const QNetworkReply::NetworkError error = reply->error();
    const bool refusedRedirect = EndedOnRefusedRedirect(*reply);
    const QString fault = FramingFault(*reply);
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    if (refusedRedirect) {
        fail(kRefusedRedirectText);
        return;
    }
    if (!fault.isEmpty()) {
        fail(fault);
        return;
    }
    if (IsTransportError(error)) {
        // The host is marked failed only when no answer arrived, because a reported answer already
        // told the pacer.
        if (!m_answerReported) m_network.pacer().networkFailed(m_host, m_clock.elapsedSeconds());
        fail(kDownloadFailedText);
        return;
    }
    const qint64 received = m_lastReceived;
    if (received < 1) {
        // Nothing arrived: one more plain fetch, then give up.
        if (!m_fallback) {
            m_file.reset();
            startRead(true);
            return;
        }
        fail(kCannotDownloadMessage);
        return;
    }
    // `received` is at least 1 here, so onReadyRead has already created the decoder.
    if (!m_decoder->finished() || !m_file->commit()) {
        fail(kDownloadFailedText);
        return;
    }
    m_file.reset();
    m_running = false;
    m_watchdog->stop();
    // Without an announced length, the total is what arrived, e.g. DownloadComplete(5000, 5000).
    const qint64 total = m_lastTotal > 0 ? m_lastTotal : received;
    ReportDelivered(m_network.pacer(), m_host, *reply);
    emit DownloadComplete(received, total, m_savePath);
}

void ParallelTransfer::onWatchdog() {
    if (!m_running) return;
    // A rate found too slow counts as a host failure, so the host is paused like after any other
    // failure.
    if (m_rate.tooSlow(m_clock.elapsedSeconds(), m_lastReceived)) {
        // A failure of the host like any other: its pause and the re-download apply.
        m_network.pacer().networkFailed(m_host, m_clock.elapsedSeconds());
        fail(kTooSlowText);
        return;
    }
    // When no new bytes arrived since the last tick, the stall time keeps counting from the last
    // growth. Reaching kStallSeconds ends the transfer.
    if (m_lastReceived == m_receivedAtLastCheck) {
        if (m_clock.elapsedSeconds() - m_stallClock >= kStallSeconds) {
            // As the single connection counts its stall: the host failed us.
            m_network.pacer().networkFailed(m_host, m_clock.elapsedSeconds());
            fail(kTimedOutMessage);
        }
        return;
    }
    // Growth restarts the stall clock from this tick.
    m_receivedAtLastCheck = m_lastReceived;
    m_stallClock = m_clock.elapsedSeconds();
}

void ParallelTransfer::fail(const QString& message) {
    // The transfer is stopped before the signal, so a handler may unload or reuse this instance at
    // once.
    stopReading();
    emit DownloadError(message, m_savePath);
}

void ParallelTransfer::CancelAsyncRead() {
    // Cancelling emits no signal.
    stopReading();
}

void ParallelTransfer::stopReading() {
    m_running = false;
    m_watchdog->stop();
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        // The reply is disconnected before it is aborted, since abort emits finished and would
        // re-enter onFinished.
        reply->disconnect(this);
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset(); // a file never committed leaves nothing behind
    }
}

} // namespace peldora
