/*
 * Names the worker thread, then runs the conversion of Conversion, reporting to Host(), only when
 * Host().GetBusy() returns 1.
 */
#include "convert/Unit2.h"

#include "channel/ConversionHost.h"
#include "channel/ConversionState.h"
#include "convert/ConversionPipeline.h"
#include "platform/threads/ThreadName.h"

ConvertThread* MYThread = nullptr;

void ConvertThread::NameThread() {
  platform::NameCurrentThread("ExtractThread");
}

void ConvertThread::Execute() {
  NameThread();
  if (Host().GetBusy() == 1) RunConversion(Conversion, Host());
}
