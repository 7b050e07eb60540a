#include "download/transfer/SingleTransfer.h"
#include "download/list/RowKinds.h"
#include "context/AppContext.h"
#include "common/FileHelpers.h"
#include "common/FolderFile.h"
#include "common/HeaderText.h"
#include "common/PathSeparator.h"
#include "common/Text.h"
#include "net/BodyDecoder.h"
#include "download/transfer/DecodedBodyCheck.h"
#include "net/DownloadNetwork.h"
#include "download/schedule/DownloadRunState.h"
#include "download/transfer/FileTypeCheck.h"
#include "download/transfer/MimeTypeToExt.h"
#include "download/transfer/RateWatchdog.h"
#include "download/list/OwnFiles.h"
#include "net/ResponseChecks.h"
#include "download/schedule/DownloadTarget.h"
#include "download/schedule/SavedFileNaming.h"
#include "download/schedule/ServerAnswer.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <algorithm>

namespace peldora {

namespace {

bool IsNumber(const QString& text, qint64* value = nullptr) {
    bool ok = false;
    const qint64 v = TrimSpaces(text).toLongLong(&ok);
    if (ok && value) *value = v;
    return ok;
}

double Megabytes(qint64 bytes) {
    return double(bytes) / 1024.0 / 1024.0;
}

// Reads and writes go in blocks of this size, and up to this many bytes are taken before
// events run again: the row shows the same progress, and a fast server is not held back by the
// event loop or by thousands of small writes.
constexpr qint64 kBlockBytes = 256 * 1024;
constexpr qint64 kBytesPerPump = 4 * 1024 * 1024;

} // namespace

// What one attempt knows while it runs; the row itself is found again by its identity.
struct SingleTransfer::Attempt {
    RowId id = 0;
    QString name;    // the row's name as last seen, for the status bar
    QString address;
    QString target;
    bool replace = false; // "覆盖": the commit replaces what is at the target
    QString host; // the pacer's name for the address's server
    HostPacer::Ticket ticket; // the pacer's note of the request in flight
    double lastProgress = 0;
    qint64 written = 0; // bytes received from the server
    qint64 decoded = 0; // bytes written to the file (the body after any Content-Encoding)
    std::unique_ptr<BodyDecoder> decoder;
    RateWatchdog rate; // of the read under way
};

SingleTransfer::SingleTransfer(AppContext& ctx, DownloadList& list, DownloadRunState& state,
                               QObject* parent)
    : QObject(parent), m_ctx(ctx), m_list(list), m_state(state), m_network(ctx.network) {
    if (!m_network) m_network = m_ownNetwork = new DownloadNetwork(this);
}

SingleTransfer::~SingleTransfer() {
    dropReply();
}

void SingleTransfer::failCannotReplace(int row, const QString& target) {
    m_list.setProgress(row, RowProgress::OnDisk(QFileInfo(target).size(), kCannotReplaceText));
    m_list.setStatus(row, RowStatus::Failed);
}

int SingleTransfer::rowOf(const Attempt& a) const {
    return m_list.rowOfId(a.id);
}

void SingleTransfer::setState(int state) {
    if (state == 11 && m_reply)
        emit connectionStateChanged(InetStateText(11, int(m_reply->error()), m_reply->errorString()));
    else
        emit connectionStateChanged(InetStateText(state));
}

QNetworkReply* SingleTransfer::startRequest(const QNetworkRequest& request) {
    dropReply();
    setState(1);
    QNetworkReply* reply = m_network->singleManager()->get(request);
    m_reply = reply;
    m_request = request;
    // Big bodies are read as they come; Qt keeps at most this much waiting for us.
    reply->setReadBufferSize(1024 * 1024);
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] { setState(3); });
    connect(reply, &QNetworkReply::encrypted, this, [this] { setState(4); });
    connect(reply, &QNetworkReply::requestSent, this, [this] { setState(6); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { setState(8); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != m_reply) return;
        setState(reply->error() == QNetworkReply::NoError ||
                         !IsTransportError(reply->error())
                     ? 12
                     : 11);
    });
    return reply;
}

void SingleTransfer::dropReply() {
    if (!m_reply) return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
}

void SingleTransfer::cancel() {
    m_cancelRequested = true;
    if (m_reply && m_reply->isRunning()) m_reply->abort();
}

void SingleTransfer::Inet下载当前文件(RowId id) {
    const int r = m_list.rowOfId(id);
    if (r < 0) return;
    if (m_running || m_state.downloadBusy) {
        m_list.setStatus(r, RowStatus::Waiting);
        m_list.setProgress(r, m_list.progress(r).withSizeWord(kWaitAgainText));
        return;
    }
    m_state.downloadBusy = true;
    Inet下载文件(id);
    m_state.downloadBusy = false;
}

void SingleTransfer::Inet下载文件(RowId id) {
    int r = m_list.rowOfId(id);
    if (r < 0 || m_running) return;
    m_running = true;
    m_cancelRequested = false;
    Attempt a;
    a.id = id;
    a.name = m_list.name(r);
    a.address = 选择url(m_list.key(r));
    a.lastProgress = m_ctx.clock.elapsedSeconds();
    m_network->applyProxy(m_ctx.state);
    m_state.downloadBusy = true;
    emit downloadStarted(kDownloadingPrefix + a.name);

    if (TrimSpaces(a.address).isEmpty()) {
        m_list.setProgress(r, m_list.progress(r).withPercentWord(kNoAddressText));
        m_list.setStatus(r, RowStatus::Failed);
        endAttempt(a);
        return;
    }

    // Request and response headers.
    const QString tag = m_list.tag(r);
    const QString referer = tag.isEmpty() ? GetUrlRoot(a.address) : tag;
    QNetworkRequest request = DownloadNetwork::Request(QUrl(TrimSpaces(a.address)));
    request.setRawHeader("Referer", referer.toUtf8());
    a.host = HostPacer::HostOf(request.url());
    // A host that is waiting gets no request from any path, a double-click included.
    if (const ServerAnswer held = HostHold(m_network->pacer(), a.host, m_ctx.clock.elapsedSeconds());
        held.asksToWait()) {
        HoldRowForServer(m_list, r, held);
        endAttempt(a);
        return;
    }
    startRequest(request);
    a.ticket = m_network->pacer().requestStarted(a.host, m_ctx.clock.elapsedSeconds());
    m_ctx.pump.processEvents();
    waitForAnswer();
    r = rowOf(a);
    if (r < 0) {
        endAttempt(a);
        return;
    }
    // A redirect to where no download goes, or an answer whose length cannot be trusted, is
    // refused before anything is written.
    const QString refusal = !m_reply                           ? QString()
                            : EndedOnRefusedRedirect(*m_reply) ? kRefusedRedirectText
                                                               : FramingFault(*m_reply);
    if (!refusal.isEmpty()) {
        dropReply();
        m_list.setProgress(r, m_list.progress(r).withPercentWord(refusal));
        m_list.setStatus(r, RowStatus::Failed);
        endAttempt(a);
        return;
    }
    const QString raw = m_reply ? RawHeaderBlock(*m_reply) : QString();
    if (raw.isEmpty()) {
        dropReply();
        m_network->pacer().networkFailed(a.host, m_ctx.clock.elapsedSeconds());
        m_list.setStatus(r, RowStatus::Failed);
        endAttempt(a);
        return;
    }
    if (heldByServer(a, r)) return;

    qint64 size = 0;
    if (!IsNumber(QString::fromLatin1(m_reply->rawHeader("Content-Length")), &size) || size < 0) size = 0;
    if (Megabytes(size) > m_ctx.state.maxFileSizeMB) {
        dropReply();
        m_list.setStatus(r, RowStatus::Completed);
        m_list.setProgress(r, m_list.progress(r).withPercentWord(kLargeFileSkippedText));
        endAttempt(a);
        return;
    }
    const QString ext =
        ExtensionFromResponse(QString::fromLatin1(m_reply->rawHeader("Content-Type")), raw);
    const bool ok = StatusLineIsOk(raw);

    // Target path.
    // A message box for a piece of the folder lets events run: the row is found again.
    const DownloadTarget target = PrepareDownloadTarget(m_list, a.id, [this](const QString& message) {
        m_ctx.dialogs.messageBox(message, MessageIcon::Critical);
    });
    const QString name = target.name;
    a.name = name;
    r = target.row;
    if (r < 0) {
        endAttempt(a);
        return;
    }
    if (!target.usable()) {
        dropReply();
        m_list.setProgress(r, m_list.progress(r).withPercentWord(kFolderFailedText));
        m_list.setStatus(r, RowStatus::Failed);
        endAttempt(a);
        return;
    }
    const QString dir = target.folder;
    if (!ext.isEmpty()) m_list.setType(r, ext);
    // The answer may have changed the type, and with it the file: under "跳过" a file that is
    // there under the new name is skipped as any other, never replaced.
    if (m_state.sameNamePolicy == SameNamePolicy::Skip &&
        !确定是需要下载(m_list, r, SameNamePolicy::Skip)) {
        dropReply();
        endAttempt(a);
        return;
    }
    const QString type = m_list.type(r);
    // Named like every other file of the window: a name on disk (a link too) or held by a
    // running transfer of either method is taken, and only "覆盖" replaces what is on disk.
    a.replace = m_state.sameNamePolicy == SameNamePolicy::Overwrite;
    const SavePath sp = 重命名保存路径(
        dir, name, type, m_state.sameNamePolicy,
        [this](const QString& path) { return m_state.takenNames.held(path); });
    a.target = sp.path;
    if (!sp.path.isEmpty()) {
        m_list.setName(r, sp.name);
        a.name = sp.name;
        m_state.takenNames.hold(a.target, this);
    }
    if (a.target.isEmpty()) {
        dropReply();
        m_list.setProgress(r, m_list.progress(r).withPercentWord(kBadTargetText));
        m_list.setStatus(r, RowStatus::Failed);
        endAttempt(a);
        return;
    }
    // Something at the target that no file can replace (a folder of that name).
    if (QFileInfo(a.target).isDir()) {
        dropReply();
        failCannotReplace(r, a.target);
        endAttempt(a);
        return;
    }

    if (size > 0 || ok) {
        m_list.setProgress(r, m_list.progress(r).withAnnouncedLength(size));
        m_ctx.pump.processEvents();
        r = rowOf(a);
        if (r < 0) {
            endAttempt(a);
            return;
        }
        FolderFile file(a.target, a.replace);
        if (!file.open()) {
            m_list.setProgress(r, m_list.progress(r).withSizeWord(kDownloadFailedText));
            m_list.setStatus(r, RowStatus::Failed);
            endAttempt(a);
            return;
        }
        ReadEnd end = receive(a, file, size, false);
        // An answer that said OK and then sent nothing (or nothing the client could frame) is
        // no file.
        if (end == ReadEnd::Complete && a.decoded == 0) end = ReadEnd::Broken;
        if ((end == ReadEnd::Complete || end == ReadEnd::TooLarge) && m_reply)
            ReportDelivered(m_network->pacer(), a.host, *m_reply);
        r = rowOf(a);
        if (end == ReadEnd::Complete && !file.commit()) {
            if (r >= 0) failCannotReplace(r, a.target);
            endAttempt(a);
            return;
        }
        if (end == ReadEnd::Complete && r >= 0) RecordWrittenFile(m_list, r, a.target);
        if (end != ReadEnd::Complete) file.cancelWriting();
        if (r < 0) {
            endAttempt(a);
            return;
        }
        switch (end) {
        case ReadEnd::Complete:
            m_list.setStatus(r, RowStatus::Completed);
            m_list.setProgress(r, m_list.progress(r).withLengthFromReceived());
            break;
        case ReadEnd::TooLarge:
            m_list.setStatus(r, RowStatus::Completed);
            m_list.setProgress(r, m_list.progress(r).withPercentWord(kLargeFileSkippedText));
            endAttempt(a);
            return;
        case ReadEnd::Stopped:
            m_list.setProgress(r, m_list.progress(r).withSizeWord(kDownloadCancelledText));
            m_list.setStatus(r, RowStatus::Failed);
            endAttempt(a);
            return;
        case ReadEnd::TooSlow:
            // A failure of the host like any other: its pause and the re-download apply.
            m_network->pacer().networkFailed(a.host, m_ctx.clock.elapsedSeconds());
            m_list.setProgress(r, m_list.progress(r).withPercentWord(kTooSlowText));
            m_list.setStatus(r, RowStatus::Failed);
            endAttempt(a);
            return;
        default: // stalled, broken off, not writable
            if (end != ReadEnd::WriteFailed)
                m_network->pacer().networkFailed(a.host, m_ctx.clock.elapsedSeconds());
            m_list.setProgress(r, m_list.progress(r).withSizeWord(kDownloadFailedText));
            m_list.setStatus(r, RowStatus::Failed);
            endAttempt(a);
            return;
        }
    } else if (openUrlFallback(a)) {
        endAttempt(a); // the server asked to wait: the row holds no file to look at
        return;
    }
    r = rowOf(a);
    if (r >= 0) {
        CorrectRowType(m_list, r, &m_state.takenNames);
        if (a.decoder && a.decoder->decoding()) RefuseDecodedNonPdf(m_list, r);
    }
    endAttempt(a);
}

SingleTransfer::ReadEnd SingleTransfer::receive(Attempt& a, FolderFile& file, qint64 size,
                                                bool fallback) {
    a.lastProgress = m_ctx.clock.elapsedSeconds();
    a.rate.reset();
    for (;;) {
        if (!m_reply) return ReadEnd::Broken;
        const qint64 before = a.written;
        qint64 readThisPump = 0;
        bool readSome = false;
        while (readThisPump < kBytesPerPump) {
            // Read and written in large blocks; the row still counts every byte.
            qint64 want = kBlockBytes;
            if (size > 0) want = std::min(want, std::max<qint64>(size - a.written, 1));
            const QByteArray block = m_reply->read(want);
            if (block.isEmpty()) break;
            readSome = true;
            readThisPump += block.size();
            if (!a.decoder)
                a.decoder = std::make_unique<BodyDecoder>(m_reply->rawHeader("Content-Encoding"));
            // The size limit holds for what is written, after any decoding: a small body that
            // inflates is stopped the moment its decoded bytes pass the limit.
            bool tooLarge = false;
            bool writeFailed = false;
            const BodyDecoder::Fed fed =
                a.decoder->feed(block, [&](const char* data, qsizetype n) {
                    if (Megabytes(a.decoded + n) > m_ctx.state.maxFileSizeMB) {
                        tooLarge = true;
                        return false;
                    }
                    if (file.write(data, n) != n) {
                        writeFailed = true;
                        return false;
                    }
                    a.decoded += n;
                    return true;
                });
            a.written += block.size();
            if (tooLarge) {
                m_ctx.pump.processEvents();
                return ReadEnd::TooLarge;
            }
            if (writeFailed) return ReadEnd::WriteFailed;
            if (fed != BodyDecoder::Fed::Ok) return ReadEnd::Broken;
            if (size > 0 && a.written >= size) break;
        }
        const bool drained = m_reply->isFinished() && m_reply->bytesAvailable() == 0;
        const bool broken = drained && IsTransportError(m_reply->error());
        if (!readSome && !drained)
            m_ctx.pump.waitForEvents(kWaitGrainSeconds);
        else
            m_ctx.pump.processEvents();
        const int r = rowOf(a);
        if (r < 0) return ReadEnd::RowGone;
        const double now = m_ctx.clock.elapsedSeconds();
        if (a.written > before) {
            a.lastProgress = now;
            if (!fallback) {
                m_list.setProgress(r, m_list.progress(r).withReceived(a.written));
            }
        }
        if (size > 0 ? a.written >= size : drained && !broken) {
            if (a.decoder && !a.decoder->finished()) return ReadEnd::Broken;
            return ReadEnd::Complete;
        }
        if (now - a.lastProgress > kStallSeconds) return ReadEnd::Stalled;
        if (a.rate.tooSlow(now, a.written)) return ReadEnd::TooSlow;
        if (!m_state.downloadBusy || m_cancelRequested) return ReadEnd::Stopped;
        // Closed, reset or cut off before the announced length: nothing more will come.
        if (drained) return ReadEnd::Broken;
    }
}

bool SingleTransfer::openUrlFallback(Attempt& a) {
    int r = rowOf(a);
    m_list.setProgress(r, m_list.progress(r).withUnknownLength());
    dropReply();
    m_ctx.pump.processEvents();
    if ((r = rowOf(a)) < 0) return false;
    startRequest(DownloadNetwork::Request(QUrl(TrimSpaces(a.address))));
    a.ticket = m_network->pacer().requestStarted(a.host, m_ctx.clock.elapsedSeconds());
    m_ctx.pump.processEvents();
    if ((r = rowOf(a)) < 0) return false;
    // The second request is asked to wait like the first: nothing is written for it.
    waitForAnswer();
    if ((r = rowOf(a)) < 0) return false;
    if (m_reply && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        const ServerAnswer answer = ReportReply(m_network->pacer(), a.host, *m_reply, m_ctx.clock, a.ticket);
        if (answer.asksToWait()) {
            dropReply();
            HoldRowForServer(m_list, r, answer);
            return true;
        }
    }
    auto fail = [&](int row) {
        m_list.setProgress(row, RowProgress::Cleared());
        m_list.setStatus(row, RowStatus::Failed);
    };
    FolderFile file(a.target, a.replace);
    if (!file.open()) {
        fail(r);
        return false;
    }
    a.written = 0;
    a.decoded = 0;
    a.decoder.reset();
    const ReadEnd end = receive(a, file, 0, true);
    r = rowOf(a);
    if (end == ReadEnd::Complete && a.written >= 2 && file.commit()) {
        if (r < 0) return false;
        RecordWrittenFile(m_list, r, a.target);
        m_list.setProgress(r, RowProgress::Done(QFileInfo(a.target).size(), a.written));
        m_list.setStatus(r, RowStatus::Completed);
        return false;
    }
    file.cancelWriting();
    if (r < 0) return false;
    if (end == ReadEnd::TooLarge) {
        m_list.setStatus(r, RowStatus::Completed);
        m_list.setProgress(r, m_list.progress(r).withPercentWord(kLargeFileSkippedText));
    } else if (end == ReadEnd::Stopped) {
        m_list.setProgress(r, m_list.progress(r).withSizeWord(kDownloadCancelledText));
        m_list.setStatus(r, RowStatus::Failed);
    } else if (end == ReadEnd::TooSlow) {
        m_network->pacer().networkFailed(a.host, m_ctx.clock.elapsedSeconds());
        fail(r);
        m_list.setProgress(r, m_list.progress(r).withPercentWord(kTooSlowText));
    } else {
        fail(r);
    }
    return false;
}

void SingleTransfer::waitForAnswer() {
    for (int hops = 0;; ++hops) {
        WaitUntil(m_ctx.clock, m_ctx.pump, kHeaderWaitSeconds, [this] {
            return !m_reply || m_reply->isFinished() ||
                   m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        });
        if (!m_reply) return;
        const QUrl next = FollowableRedirect(*m_reply, hops, DownloadNetwork::kMaxRedirects);
        if (next.isEmpty()) return;
        QNetworkRequest request = m_request;
        request.setUrl(next);
        startRequest(request);
    }
}

bool SingleTransfer::heldByServer(Attempt& a, int row) {
    const ServerAnswer answer = ReportReply(m_network->pacer(), a.host, *m_reply, m_ctx.clock, a.ticket);
    if (!answer.asksToWait()) return false;
    dropReply();
    HoldRowForServer(m_list, row, answer);
    endAttempt(a);
    return true;
}

void SingleTransfer::endAttempt(Attempt& a) {
    dropReply();
    m_state.takenNames.release(this);
    m_running = false;
    const int r = rowOf(a);
    if (r >= 0) a.name = m_list.name(r);
    emit downloadFinished(kFinishedPrefix + a.name);
    m_state.lastFinishTime = m_ctx.clock.elapsedSeconds();
    if (r >= 0) {
        const QString type = m_list.type(r);
        if (m_options.soundCues) {
            if (IsWebPageType(type)) m_ctx.sound.play(kCueWebPage);
            if (m_list.status(r) == RowStatus::Failed) m_ctx.sound.play(kCueFailed);
        }
        if (m_options.autoLogin && IsWebPageType(type)) emit webPageReceived(a.id);
    }
    emit fileEnded(a.id);
}

} // namespace peldora
