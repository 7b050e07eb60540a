#include "net/HostPacer.h"
#include "net/RetryAfter.h"

#include <QSignalSpy>
#include <QtTest>

using namespace peldora;

namespace {
const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 0, 0), Qt::UTC);
const QString kHost = QStringLiteral("www.example.org");
const QString kOther = QStringLiteral("files.example.org:8080");
} // namespace

class TestHostPacer : public QObject {
    Q_OBJECT
private slots:
    void retryAfterForms_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("seconds"); // -1: unreadable
        QTest::newRow("seconds") << QByteArray("120") << qint64(120);
        QTest::newRow("spaces around") << QByteArray("  7 ") << qint64(7);
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
        QTest::newRow("huge number") << QByteArray("99999999999999999999999") << kRetryAfterCeiling;
        QTest::newRow("imf date") << QByteArray("Sat, 12 Dec 2026 10:02:00 GMT") << qint64(120);
        QTest::newRow("rfc 850 date") << QByteArray("Saturday, 12-Dec-26 11:00:00 GMT") << qint64(3600);
        QTest::newRow("asctime date") << QByteArray("Sat Dec 12 10:00:30 2026") << qint64(30);
        QTest::newRow("asctime one-digit day") << QByteArray("Sun Jan  3 10:00:00 2027")
                                               << qint64(22 * 86400);
        QTest::newRow("date in the past") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << qint64(0);
        QTest::newRow("empty") << QByteArray("") << qint64(-1);
        QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
        QTest::newRow("fraction") << QByteArray("1.5") << qint64(-1);
        QTest::newRow("not gmt") << QByteArray("Sat, 12 Dec 2026 10:02:00 CET") << qint64(-1);
        QTest::newRow("bad day") << QByteArray("Sat, 32 Dec 2026 10:02:00 GMT") << qint64(-1);
        QTest::newRow("bad time") << QByteArray("Sat, 12 Dec 2026 25:02:00 GMT") << qint64(-1);
        QTest::newRow("bad month") << QByteArray("Sat, 12 Foo 2026 10:02:00 GMT") << qint64(-1);
        QTest::newRow("words") << QByteArray("later please") << qint64(-1);
    }
    void retryAfterForms() {
        QFETCH(QByteArray, value);
        QFETCH(qint64, seconds);
        const auto got = RetryAfterSeconds(value, kNow);
        if (seconds < 0)
            QVERIFY(!got);
        else
            QCOMPARE(got.value_or(-1), seconds);
    }

    void hostOfAddress() {
        QCOMPARE(HostPacer::HostOf(QStringLiteral("https://WWW.Example.org/a.pdf")), kHost);
        QCOMPARE(HostPacer::HostOf(QStringLiteral("http://files.example.org:8080/x")), kOther);
        QCOMPARE(HostPacer::HostOf(QStringLiteral("not an address")), QString());
    }

    // A 429 or 503 holds its host for the asked time or the doubling backoff; other hosts go on;
    // a success clears the backoff.
    void waitAnswersHoldTheirHost() {
        HostPacer p;
        double now = 100;
        QCOMPARE(p.answered(kHost, 429, qint64(120), now), HostPacer::Answer::Wait);
        QVERIFY(!p.mayStart(kHost, now + 119));
        QVERIFY(p.mayStart(kHost, now + 120));
        QVERIFY(p.mayStart(kOther, now));
        QCOMPARE(p.waitSecondsLeft(kHost, now + 2), 118.0);
        QVERIFY(p.anyWaiting(now));
        QCOMPARE(p.waitingHosts(now).value(0).host, kHost);

        // Without Retry-After: 10 s, doubling per answer up to 600 s; a success starts over.
        HostPacer q;
        QList<double> seen;
        double t = 0;
        for (int i = 0; i < 8; ++i) {
            q.answered(kHost, 429, std::nullopt, t);
            seen << q.waitSecondsLeft(kHost, t);
            t += 700;
            if (i == 3) q.answered(kHost, 200, std::nullopt, t);
        }
        QCOMPARE(seen, (QList<double>{10, 20, 40, 80, 10, 20, 40, 80}));
        // A 503 that does not say when to come back is a server in trouble: without a success
        // the fifth in a row also pauses the host for ten minutes. A 429 is the server's pace,
        // never a failure: its backoff goes on doubling to its cap, and nothing pauses.
        for (int status : {503, 429}) {
            HostPacer r;
            QSignalSpy paused(&r, &HostPacer::hostPaused);
            seen.clear();
            for (int i = 0; i < 8; ++i) {
                r.answered(kHost, status, std::nullopt, t);
                seen << r.waitSecondsLeft(kHost, t);
                t += 700;
            }
            if (status == 503) {
                QCOMPARE(seen, (QList<double>{10, 20, 40, 80, 600, 320, 600, 600}));
                QCOMPARE(paused.count(), 1);
            } else {
                QCOMPARE(seen, (QList<double>{10, 20, 40, 80, 160, 320, 600, 600}));
                QCOMPARE(paused.count(), 0);
            }
        }
    }

    // A server that tells its pace: the answers of one burst are one event and no failure;
    // then one request at a time, spaced by the asked pace, gently closer with every calm
    // answer, never again as close as a spacing that drew a wait; requests at once are earned
    // back at the closest spacing, never as many as drew a wait.
    void paceIsFlowControl() {
        HostPacer p;
        QSignalSpy paused(&p, &HostPacer::hostPaused);
        double t = 100;
        QList<HostPacer::Ticket> burst;
        for (int i = 0; i < 6; ++i) burst << p.requestStarted(kHost, t);
        QCOMPARE(p.answered(kHost, 200, std::nullopt, t, burst[0]), HostPacer::Answer::Success);
        for (int i = 1; i < 6; ++i)
            QCOMPARE(p.answered(kHost, 429, qint64(2), t, burst[i]), HostPacer::Answer::Wait);
        QCOMPARE(paused.count(), 0);
        QCOMPARE(p.flowOf(kHost).spacing(), 2.0); // one event: no doubling, no failures
        QCOMPARE(p.parallelAllowed(kHost), 1);
        QCOMPARE(p.parallelAllowed(kOther), HostFlow::kUnlimited);
        QVERIFY(!p.mayStart(kHost, t + 1.9));
        QVERIFY(p.mayStart(kOther, t));

        // Calm answers, each request sent as soon as allowed: the spacing closes in on the
        // least spacing and then stays; no two requests ever go at the same moment.
        QList<double> gaps;
        double last = t;
        for (int i = 0; i < 100 && p.parallelAllowed(kHost) == 1; ++i) {
            t = p.startsFrom(kHost);
            gaps << t - last;
            last = t;
            QVERIFY(!p.mayStart(kHost, t - 0.01));
            p.answered(kHost, 200, std::nullopt, t, p.requestStarted(kHost, t));
        }
        QCOMPARE(gaps.first(), 2.0);
        for (int i = 1; i < gaps.size(); ++i)
            QVERIFY(gaps[i] <= gaps[i - 1] + 1e-9 && gaps[i] >= 0.9 * gaps[i - 1] - 1e-9);
        QCOMPARE(gaps.last(), HostFlow::kLeastSpacing);
        QCOMPARE(p.parallelAllowed(kHost), 2); // earned back at the closest spacing

        // A wait drawn at a spacing of 1.5 s while two ran at once: back to the asked pace and
        // one at a time; never again 1.5 s apart, never again two at once.
        p.requestStarted(kHost, t + 0.25);
        const HostPacer::Ticket drew = p.requestStarted(kHost, t + 1.75);
        p.answered(kHost, 429, qint64(4), t + 1.75, drew);
        QCOMPARE(p.flowOf(kHost).spacing(), 4.0);
        QCOMPARE(p.parallelAllowed(kHost), 1);
        for (int i = 0; i < 60; ++i) {
            t = p.startsFrom(kHost);
            p.answered(kHost, 200, std::nullopt, t, p.requestStarted(kHost, t));
        }
        QVERIFY(p.flowOf(kHost).spacing() > 1.5);
        QCOMPARE(p.flowOf(kHost).spacing(), 1.5 * HostFlow::kMarginFactor);
        QCOMPARE(p.parallelAllowed(kHost), 1);
        QCOMPARE(paused.count(), 0);
    }

    void longWaitGivesUp() {
        HostPacer p;
        QCOMPARE(p.answered(kHost, 429, qint64(3601), 0), HostPacer::Answer::TooLong);
        // The host is still left alone for the longest wait we honour.
        QCOMPARE(p.waitSecondsLeft(kHost, 0), 3600.0);
        QCOMPARE(p.answered(kOther, 503, qint64(3600), 0), HostPacer::Answer::Wait);
        QCOMPARE(HostPacer::TooLongWord(7200), QStringLiteral("服务器要求等待 2:00:00，已放弃"));
        QCOMPARE(HostPacer::WaitingWord(117.2), QStringLiteral("服务器要求等待 1:58"));
        QCOMPARE(HostPacer::Duration(600), QStringLiteral("10:00"));
        QCOMPARE(HostPacer::Duration(3723), QStringLiteral("1:02:03"));
    }

    // Five failures in a row pause the host for ten minutes and say so once; a success in
    // between starts the count again.
    void fiveFailuresPause() {
        HostPacer p;
        QSignalSpy paused(&p, &HostPacer::hostPaused);
        double now = 0;
        for (int i = 0; i < 4; ++i) p.networkFailed(kHost, now);
        p.answered(kHost, 404, std::nullopt, now); // an answer: the host is well
        for (int i = 0; i < 4; ++i) p.answered(kHost, 500, std::nullopt, now);
        QVERIFY(p.mayStart(kHost, now));
        QCOMPARE(paused.count(), 0);
        p.networkFailed(kHost, now);
        QCOMPARE(paused.count(), 1);
        QCOMPARE(paused.at(0).at(0).toString(), kHost);
        QVERIFY(!p.mayStart(kHost, now + 599));
        QVERIFY(p.mayStart(kHost, now + 600));
        QCOMPARE(p.waitingHosts(now).value(0).reason, HostPacer::Reason::Failures);
        QVERIFY(p.mayStart(kOther, now));
    }

    // A download's 200 opens a transfer; only its body come whole clears the failures in a
    // row, so five transfers that answer and then stall pause the host.
    void downloadHeadersAreNoSuccess() {
        HostPacer p;
        for (int i = 0; i < 4; ++i) {
            p.answered(kHost, 200, std::nullopt, 0, {}, HostPacer::Body::Follows);
            p.networkFailed(kHost, 0);
        }
        p.answered(kHost, 200, std::nullopt, 0, {}, HostPacer::Body::Follows);
        p.delivered(kHost);
        for (int i = 0; i < 4; ++i) p.networkFailed(kHost, 0);
        QVERIFY(p.mayStart(kHost, 0));
        p.answered(kHost, 200, std::nullopt, 0, {}, HostPacer::Body::Follows);
        p.networkFailed(kHost, 0);
        QCOMPARE(p.holdReason(kHost), HostPacer::Reason::Failures);
        QVERIFY(!p.mayStart(kHost, 599));
    }

    void pauseBetweenRequests() {
        HostPacer p;
        p.setPauseBetweenRequests(5);
        QVERIFY(p.mayStart(kHost, 0));
        p.requestStarted(kHost, 10);
        QVERIFY(!p.mayStart(kHost, 14.9));
        QVERIFY(p.mayStart(kHost, 15));
        QVERIFY(p.mayStart(kOther, 10));
        // The pause is not a wait: nothing is shown for it.
        QVERIFY(!p.anyWaiting(11));
        p.setPauseBetweenRequests(0);
        QVERIFY(p.mayStart(kHost, 10));
    }
};

QTEST_GUILESS_MAIN(TestHostPacer)
#include "tst_hostpacer.moc"
