#include "processor/HalcyraProcessor.h"

void HalcyraProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto tree = apvts.copyState();
    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void HalcyraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;
    apvts.replaceState (tree);
}
