// The asset manager's test fixtures (packed sample-like content, a client scope) are shared with the
// update flow's tests, which run the same content through the whole update.
#include "../assets/AssetsFixture.cpp"  // NOLINT(bugprone-suspicious-include)
