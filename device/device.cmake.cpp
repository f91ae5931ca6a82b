// Keeps the device library non-empty before its first back end lands.
namespace sky::device {
int LibraryAnchor() { return 0; }
}  // namespace sky::device
