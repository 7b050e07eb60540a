#pragma once

namespace peldora {

// The state of a download-list row; the numbers are those the other download procedures use.
enum class RowStatus { Waiting = 1, Downloading = 2, Completed = 3, Failed = 4 };

} // namespace peldora
