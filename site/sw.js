// Offline cache worker. It has no fetch handler yet, so every request goes to the network as usual.
