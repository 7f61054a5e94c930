// Keeps the simulator library non-empty until its server lands.
namespace schoolsim { const char* simVersion() { return "0.1"; } }
