/*
 * Builds both transfers on the same context, list and run state, with itself as their parent, and
 * hands one set of options to both.
 */
#include "download/transfer/DownloadTransfers.h"

namespace peldora {

DownloadTransfers::DownloadTransfers(AppContext& ctx, DownloadList& list,
                                     DownloadRunState& state, QObject* parent)
    : QObject(parent), m_single(ctx, list, state, this), m_parallel(ctx, list, state, this) {}

void DownloadTransfers::setOptions(const TransferOptions& options) {
    m_single.setOptions(options);
    m_parallel.setOptions(options);
}

} // namespace peldora
