#include "convert/ConversionPipeline.h"

#include "channel/TargetAssembly.h"

bool RunConversion(ConversionState& state, ConversionHost& host) {
  host.AddStatusLine("Compressing the service file");
  if (!CompressServiceData(state, host)) return false;
  // A cancel that came as the compression finished still ends the run without a target.
  if (host.CancelRequested()) {
    state.ReleasePayload();
    ReportCancelled(host);
    return false;
  }
  host.AddStatusLine("Compression of the Service DataBase Finished");
  host.AddStatusLine("Creating the New A2.xx ZARVO Channel File");
  return AssembleTargetFile(state, host);
}
